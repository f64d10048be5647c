#pragma once
// The laser sight: a two-point line from the gun through the aim target, drawn while an aim
// window is open.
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
};
