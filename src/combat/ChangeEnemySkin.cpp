/*
 * Draws one skin per enable and applies it in one of two ways. Without a section the renderer is
 * handed the skin material itself; with one, only the skin's colour is written into the material
 * the renderer already has.
 */
#include "combat/ChangeEnemySkin.h"

#include "core/log/Vantor.h"
#include "platform/loop/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

void ChangeEnemySkin::Fields(FieldSink& f) {
    f("render", &ChangeEnemySkin::render);
    f("skins", &ChangeEnemySkin::skins);
    f("section", &ChangeEnemySkin::section);
}

void ChangeEnemySkin::OnEnable() {
    Renderer* r = render.Get();
    if (!r) return;
    if (skins.empty()) {
        Vantor::LogWarning(GetSceneObject().Path() + ": ChangeEnemySkin has no skins to pick from");
        return;
    }
    // The empty list has returned above, as it would make the upper bound -1; three skins give a
    // range of 0 to 2.
    const int pick = Engine::Current()->GetRandom().Range(0, static_cast<int>(skins.size()) - 1);
    const auto& skin = skins[static_cast<size_t>(pick)];
    if (!skin) return;
    if (section.empty()) {
        r->SetMaterial(*skin);
        return;
    }
    Material* m = r->GetMaterial();
    if (!m) {
        Vantor::LogWarning(GetSceneObject().Path() + ": ChangeEnemySkin's renderer has no material to colour");
        return;
    }
    m->SetSectionColor(section, skin->color);
}
