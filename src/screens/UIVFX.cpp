#include "screens/UIVFX.h"

#include "content/SkinSO.h"
#include "core/log/Vantor.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

void UIVFX::Fields(FieldSink& f) {
    f("uiVFX", &UIVFX::uiVFX);
    f("skinNotification", &UIVFX::skinNotification);
    f("lbl_textType", &UIVFX::lbl_textType);
    f("icon", &UIVFX::icon);
}

void UIVFX::SpawnVFX(int spawn) { queue.push_back(spawn); }

void UIVFX::Update() {
    if (isSpawn || queue.empty()) return;
    const int spawn = queue.front();
    queue.pop_front();
    StartTask(Effect(spawn));
}

Task UIVFX::Effect(int spawn) {
    isSpawn = true;
    // Back to back: the next queued effect starts the moment one ends.
    for (;;) {
        SceneObject* overlay = spawn >= 0 && spawn < static_cast<int>(uiVFX.size()) ? uiVFX[spawn].Get() : nullptr;
        if (!overlay) Vantor::LogWarning("UIVFX: no hit overlay " + std::to_string(spawn));
        if (overlay) overlay->SetActive(true);
        co_await WaitForSecondsRealtime(EFFECT_SECONDS);
        if (SceneObject* o = spawn >= 0 && spawn < static_cast<int>(uiVFX.size()) ? uiVFX[spawn].Get() : nullptr)
            o->SetActive(false);
        if (queue.empty()) break;
        spawn = queue.front();
        queue.pop_front();
    }
    isSpawn = false;
}

void UIVFX::CallNotification(const SkinSO* skin) {
    if (!skin) return;
    if (SceneObject* n = skinNotification.Get()) n->SetActive(true);
    if (Text* t = lbl_textType.Get()) t->SetText(skin->skinProperty.SkinType() == SKIN::Outfit ? "Skin" : "Gun");
    if (Image* i = icon.Get()) i->sprite = skin->skinProperty.icon;
    StopTask(notification_);
    notification_ = StartTask(SetSkinNotification());
}

Task UIVFX::SetSkinNotification() {
    co_await WaitForSeconds(NOTIFICATION_SECONDS);
    if (SceneObject* n = skinNotification.Get()) n->SetActive(false);
}
