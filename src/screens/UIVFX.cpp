/*
 * Hits arrive as overlay indices in a queue; Update starts one Effect task, which then drains the
 * queue by itself, with isSpawn keeping a second task from starting. The task decides when an
 * overlay is shown and hidden, while Update sets its alpha each frame from the time it appeared.
 * Kill marks and the new-item notice run on their own timers beside the queue.
 */
#include "screens/UIVFX.h"

#include <algorithm>

#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/SkinSO.h"
#include "core/log/Vantor.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

void UIVFX::Fields(FieldSink& f) {
    f("uiVFX", &UIVFX::uiVFX);
    f("skinNotification", &UIVFX::skinNotification);
    f("lbl_textType", &UIVFX::lbl_textType);
    f("icon", &UIVFX::icon);
    f("burst", &UIVFX::burst);
    f("killMark", &UIVFX::killMark);
}

namespace {

// Screen pixels per canvas unit of the canvas above `rect`, and the canvas's height in units.
bool CanvasOf(const RectTransform& rect, float& scale, float& height) {
    // Both results are used as divisors or lengths by the callers, so a missing canvas or a size
    // of zero counts as failure.
    const Canvas* canvas = rect.GetSceneObject().GetComponentInParent<Canvas>();
    if (!canvas) return false;
    scale = canvas->ScaleFactor();
    height = canvas->Size().y;
    return scale > 0 && height > 0;
}

}  // namespace

void UIVFX::MarkKill(const Vec3& world) {
    RectTransform* mark = killMark.Get();
    const Camera* cam = Camera::Main();
    float scale = 1, height = 0;
    if (!mark || !cam || !CanvasOf(*mark, scale, height)) return;
    const Vec3 s = cam->WorldToScreenPoint(world);
    // A point behind the camera has no meaningful place on screen.
    if (s.z <= 0) return;
    // Screen pixels become canvas units: at a scale of 1.5, pixel (960, 540) lands at (640, 360).
    mark->SetAnchoredPosition(Vec2(s.x, s.y) / scale);
    markedAt_ = Time::RealTime();
    mark->GetSceneObject().SetActive(true);
}

// Starts from the upper band and moves down only when the runner is in the way. If the camera, the
// runner or either projected point can't be used, the upper band stands.
void UIVFX::PlaceBurst() {
    RectTransform* b = burst.Get();
    float scale = 1, height = 0;
    if (!b || !CanvasOf(*b, scale, height)) return;
    // The bands' centres, from the bottom: the upper one is under the top bar.
    const float upper = height * 0.78f, lower = height * 0.3f, half = b->SizeDelta().y * 0.5f;
    float y = upper;
    const Camera* cam = Camera::Main();
    RunState* run = RunState::Instance();
    const Player* p = run ? run->player.Get() : nullptr;
    if (cam && p) {
        const Vec3 feet = p->GetTransform().Position();
        const Vec3 a = cam->WorldToScreenPoint(feet), c = cam->WorldToScreenPoint(feet + Vec3(0, RUNNER_HEIGHT, 0));
        // Both the feet and the head must be in front of the camera, or the span between them
        // would be wrong.
        if (a.z > 0 && c.z > 0) {
            const float lo = std::min(a.y, c.y) / scale, hi = std::max(a.y, c.y) / scale;
            const auto gap = [&](float centre) {
                return std::max(lo - (centre + half), (centre - half) - hi);  // < 0 where they overlap
            };
            // With a canvas 1000 high and a burst 200 high, the bands cover 680-880 and 200-400. A
            // runner at 500-720 gives gaps of -40 above and 100 below, so the burst goes low. When
            // both overlap, the band with the smaller overlap wins, and a tie stays up.
            if (gap(upper) < 0 && gap(lower) > gap(upper)) y = lower;
        }
    }
    b->SetAnchoredPosition(Vec2(0, y));
}

void UIVFX::SpawnVFX(int spawn) { queue.push_back(spawn); }

float UIVFX::OverlayStrength(float t) {
    // Written as a negation so that NaN gives 0 as well as a negative time.
    if (!(t >= 0)) return 0;
    if (t < FLASH_IN_SECONDS) return t / FLASH_IN_SECONDS;
    // The fade spans the remaining 0.85 s: at t = 0.475, u is 0.5 and the strength 0.25. The clamp
    // keeps the square from rising again after the end.
    const float u = std::min(1.0f, (t - FLASH_IN_SECONDS) / (EFFECT_SECONDS - FLASH_IN_SECONDS));
    return (1 - u) * (1 - u);
}

void UIVFX::ShowOverlay(SceneObject* overlay) {
    CanvasGroup* group = overlay->GetComponent<CanvasGroup>();
    if (!group) group = overlay->AddComponent<CanvasGroup>();
    if (group) {
        // The overlay must not swallow touches meant for the controls beneath it.
        group->blocksRaycasts = false;
        // Starts invisible, so no frame shows it at the strength left from its last showing;
        // Update raises it from here.
        group->SetAlpha(0);
    }
    fading_ = Ref<CanvasGroup>(group);
    shownAt_ = Time::RealTime();
    overlay->SetActive(true);
}

void UIVFX::Update() {
    if (RectTransform* mark = killMark.Get())
        if (mark->GetSceneObject().ActiveSelf() && Time::RealTime() - markedAt_ >= MARK_SECONDS)
            mark->GetSceneObject().SetActive(false);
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
        // A bad index or an empty slot is logged and still takes its full time in the queue, with
        // nothing shown.
        SceneObject* overlay = spawn >= 0 && spawn < static_cast<int>(uiVFX.size()) ? uiVFX[spawn].Get() : nullptr;
        if (!overlay) Vantor::LogWarning("UIVFX: no hit overlay " + std::to_string(spawn));
        if (overlay) {
            PlaceBurst();
            ShowOverlay(overlay);
        }
        co_await WaitForSecondsRealtime(EFFECT_SECONDS);
        // Looked up again after the wait, as the overlay or the list may have changed meanwhile.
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
    // The earlier notice's timer has to go, or it would hide this one early: a second notice 4 s
    // after the first would vanish after 2 s.
    StopTask(notification_);
    notification_ = StartTask(SetSkinNotification());
}

Task UIVFX::SetSkinNotification() {
    co_await WaitForSeconds(NOTIFICATION_SECONDS);
    if (SceneObject* n = skinNotification.Get()) n->SetActive(false);
}
