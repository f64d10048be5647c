#pragma once
// Scene queries against the current engine's physics world. Each query first brings the
// world up to date with what moved and what was created or removed, so objects moved or
// created this frame are found; edits to collider settings (SetSize, SetRadius,
// SetIsTrigger…) on existing colliders take effect at the next physics step.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Layers.h"

namespace platform {

class Collider;
class RigidBody;
class Transform;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // surface normal at the point, unit
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    Transform* transform = nullptr;  // the body's transform if any, else the collider's
};

class Physics {
public:
    // Nearest collider along the ray on a layer in layerMask. Colliders that contain the
    // origin are never reported. `direction` need not be unit length; a zero direction hits
    // nothing.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = Layers::DEFAULT_RAYCAST, bool hitTriggers = false);
    // Every collider whose shape touches or lies inside the sphere; order unspecified.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = Layers::ALL,
                                                bool hitTriggers = true);

    static Vec3 Gravity();
    static void SetGravity(const Vec3& g);

    // The current world's layer collision matrix (see PhysicsWorld::SetLayersCollide):
    // ignoring a pair stops contacts and trigger overlaps between the two layers.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace platform
