#pragma once
// The effects layer, never hidden: hit overlays played one at a time in the order of the hits
// (0.9 s of real time each, so also in slow motion), and the new-item notice. An overlay
// flashes in and fades out over its time (through a canvas group on it), so a hit reads as a
// jolt rather than a still picture. The head-shot burst is placed above or below the runner,
// never over it; a kill far off gets a mark where the enemy fell.
#include <deque>
#include <memory>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class CanvasGroup;
class FieldSink;
class Image;
class RectTransform;
class SceneObject;
class Text;
}  // namespace platform

class SkinSO;

class UIVFX : public platform::Component {
public:
    static constexpr float EFFECT_SECONDS = 0.9f;        // real time
    static constexpr float NOTIFICATION_SECONDS = 6.0f;  // scaled time
    static constexpr float FLASH_IN_SECONDS = 0.05f;     // real time to full strength
    static constexpr float RUNNER_HEIGHT = 1.9f;         // world units the burst keeps clear above the feet
    static constexpr float MARK_SECONDS = 0.7f;          // real time a kill mark stays

    // How strong an overlay is `t` real seconds after it appeared: up to 1 in FLASH_IN_SECONDS,
    // then easing out to 0 at EFFECT_SECONDS.
    static float OverlayStrength(float t);

    bool isSpawn = false;                                     // an effect is on screen
    std::vector<platform::Ref<platform::SceneObject>> uiVFX;  // overlays: 0-2 gun, 3 melee, 4 throwable, 5 head
    std::deque<int> queue;                                    // overlays waiting, oldest first
    platform::Ref<platform::SceneObject> skinNotification;
    platform::Ref<platform::Text> lbl_textType;
    platform::Ref<platform::Image> icon;
    // The head-shot burst (star and label) inside its overlay, anchored at the bottom centre;
    // may be unset.
    platform::Ref<platform::RectTransform> burst;
    // The mark over a far kill, anchored at the bottom left (its position is in canvas units
    // from there); may be unset.
    platform::Ref<platform::RectTransform> killMark;

    static void Fields(platform::FieldSink& f);
    void Update() override;
    // Queues overlay `spawn`; it plays when the ones before it have.
    void SpawnVFX(int spawn);
    void CallNotification(const SkinSO* skin);
    // Shows the kill mark over `world` for MARK_SECONDS; nothing when the point is behind the
    // camera.
    void MarkKill(const platform::Vec3& world);
    // Moves the burst into the upper or lower band of the screen, whichever leaves the
    // runner (its feet to RUNNER_HEIGHT above them, as the main camera sees it) clear.
    void PlaceBurst();

private:
    void ShowOverlay(platform::SceneObject* overlay);
    platform::Task Effect(int spawn);
    platform::Ref<platform::CanvasGroup> fading_;
    double shownAt_ = 0;   // real seconds
    double markedAt_ = 0;  // real seconds
    platform::Task SetSkinNotification();
    platform::TaskHandle notification_;
};
