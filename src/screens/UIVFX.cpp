#include "screens/UIVFX.h"

#include <algorithm>

#include "content/SkinSO.h"
#include "core/log/Vantor.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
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

float UIVFX::OverlayStrength(float t) {
    if (!(t >= 0)) return 0;
    if (t < FLASH_IN_SECONDS) return t / FLASH_IN_SECONDS;
    const float u = std::min(1.0f, (t - FLASH_IN_SECONDS) / (EFFECT_SECONDS - FLASH_IN_SECONDS));
    return (1 - u) * (1 - u);
}

void UIVFX::ShowOverlay(SceneObject* overlay) {
    CanvasGroup* group = overlay->GetComponent<CanvasGroup>();
    if (!group) group = overlay->AddComponent<CanvasGroup>();
    if (group) {
        group->blocksRaycasts = false;
        group->SetAlpha(0);
    }
    fading_ = Ref<CanvasGroup>(group);
    shownAt_ = Time::RealTime();
    overlay->SetActive(true);
}

void UIVFX::Update() {
    if (CanvasGroup* g = fading_.Get())
        if (g->GetSceneObject().ActiveSelf())
            g->SetAlpha(OverlayStrength(static_cast<float>(Time::RealTime() - shownAt_)));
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
        if (overlay) ShowOverlay(overlay);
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
