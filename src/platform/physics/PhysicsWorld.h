#pragma once
// The engine's rigid-body simulation (Bullet behind a private implementation). Owns every
// body, shape and constraint made for the RigidBody, collider and CharacterJoint components;
// they register themselves while enabled on active objects.
//
// Each physics step: bodies whose transform (or an ancestor) changed since the last step are
// placed where the transform says, the world advances by exactly the step length, dynamic
// bodies write their poses back (parents before children), and trigger and collision
// contacts are compared with the previous step. AfterSimulate then delivers exits, enters and
// collision enters, in a stable order, to the components of both objects.
#include <memory>

#include "platform/loop/Engine.h"
#include "platform/math/Math.h"

namespace platform {

class RigidBody;
class Collider;
class CharacterJoint;
class Physics;
namespace physics_detail {
struct Impl;
}

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, created on first use; nullptr without an engine.
    static PhysicsWorld* Current();

    Vec3 Gravity() const;
    void SetGravity(const Vec3& g);

    void Simulate(float stepSeconds) override;
    void AfterSimulate() override;
    void Shutdown() override;

    // Brings Bullet up to date with components and transforms without stepping; queries call it.
    void Sync();

private:
    friend class RigidBody;
    friend class Collider;
    friend class CharacterJoint;
    friend class Physics;
    friend struct physics_detail::Impl;

    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(CharacterJoint& joint);
    void Remove(CharacterJoint& joint);

    std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace platform
