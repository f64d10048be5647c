#pragma once
// What a collision callback receives about a new contact: the other side and the contact
// points. Pointers are valid during the callback only.
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Collider;
class RigidBody;
class Transform;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};     // unit, pointing from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;    // the other collider
    RigidBody* rigidbody = nullptr;  // the other collider's body, if it has one
    Transform* transform = nullptr;  // the other body's transform, else the other collider's
    std::vector<ContactPoint> contacts;
    Vec3 normal{0.0f};            // of the first contact
    Vec3 relativeVelocity{0.0f};  // other body's velocity minus this one's, at first contact
    Vec3 impulse{0.0f};           // total impulse the solver applied to this side, N·s
};

}  // namespace platform
