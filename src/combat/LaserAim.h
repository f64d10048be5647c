#pragma once
// The laser sight: a two-point line from the gun through the aim target, drawn while an aim
// window is open. While a shot would meet a living enemy or a live explosive it wears its
// on-target look and a ring (the mark) is drawn round that target: the player's cue to tap.
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class LineRenderer;
}  // namespace platform

class Explosion;
class Player;

class LaserAim : public platform::Component {
public:
    platform::Ref<platform::LineRenderer> line;
    bool isRendering = false;
    // Kept for content; no behaviour reads them.
    float laserDistance = 100;
    int bounceLayer = 0;
    int stopLayer = 0;
    int maxBounce = 0;
    int bounceUsed = 0;
    platform::Vec3 hitpoint{0.0f};
    platform::Vec3 lookAtDirection{0.0f};
    int layer = 0;
    // The on-target look: the line's colour, width and halo width (world units) while a shot
    // would meet a target. The line's own colour and widths, as the template sets them, are
    // its look otherwise.
    platform::Color onTargetColor{1.0f, 1.0f, 0.75f, 1.0f};
    float onTargetWidth = 0.1f;
    float onTargetHaloWidth = 0.24f;
    // The ring round the target, a line renderer in world space; found before the first frame
    // among the children by the name "LaserMark" when unset. No ring without one.
    platform::Ref<platform::LineRenderer> mark;
    float markRadius = 0.75f;  // world units, round an enemy's middle

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;

    void SetAim(bool isActive);
    // Whether a shot now would meet a living enemy: the sight is drawn and its ray, from the
    // gun through the aim target, first meets an enemy that still has health.
    bool OnLivingEnemy() const;
    // The explosive whose trigger the sight passes through before it meets anything solid,
    // nearest first, or nothing. The sight's own ray skips triggers, so this tests each
    // explosive's collider bounds along it.
    Explosion* ExplosiveInSight() const;
    // Whether the sight wears its on-target look this frame.
    bool OnTarget() const { return onTarget_; }
    // The world point the drawn line ends at: where the sight meets scenery, else
    // OPEN_SIGHT_LENGTH along it. Shots leave the muzzle towards it.
    platform::Vec3 AimPoint() const;

    static constexpr float LASER_RANGE = 100.0f;       // metres the sight's ray reaches
    static constexpr float OPEN_SIGHT_LENGTH = 30.0f;  // metres drawn when the ray meets no scenery

private:
    void DrawLaser();
    // The sight's line, from this object along the gun's aim, and the first thing it meets.
    struct SightLine {
        platform::Vec3 origin{0.0f}, along{0.0f, 0.0f, 1.0f};
        platform::RaycastHit hit;
        bool met = false;
    };
    // False without an aim target.
    bool Sight(SightLine& line) const;
    // Where the drawn line ends: the scenery it meets, else OPEN_SIGHT_LENGTH along it.
    static platform::Vec3 EndOf(const SightLine& line);
    Player* Owner() const;
    // Switches between the two looks and draws the mark round `centre` (when shown).
    void ShowTarget(bool shown, const platform::Vec3& centre, float radius);
    bool onTarget_ = false;
    platform::Color idleColor_{1, 0, 0, 1};
    float idleWidth_ = 0.02f, idleHaloWidth_ = 0;
};
