#include "combat/ChangeEnemySkin.h"

#include <random>

#include "core/log/Vantor.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

void ChangeEnemySkin::Fields(FieldSink& f) {
    f("render", &ChangeEnemySkin::render);
    f("skins", &ChangeEnemySkin::skins);
}

void ChangeEnemySkin::OnEnable() {
    Renderer* r = render.Get();
    if (!r) return;
    if (skins.empty()) {
        Vantor::LogWarning(GetSceneObject().Path() + ": ChangeEnemySkin has no skins to pick from");
        return;
    }
    static std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, skins.size() - 1);
    const auto& skin = skins[pick(rng)];
    if (skin) r->SetMaterial(*skin);
}
