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
//
// Syncing costs what changed: transforms list themselves on their scene when set (and when
// their object's layer changes), components tell the world when a setting changes, and each
// sync looks only at the bodies and colliders so queued: new ones, ones below a listed
// transform, edited ones. A query in an unchanged scene syncs nothing, and a step reads no
// component that did not change. Static colliders and kinematic bodies left unmoved for a
// while are parked: out of Bullet's per-step passes over all objects, still in its broad
// phase, so they cost nothing per step until something moves or wakes them. Forces, moves
// and write-back visit only the bodies Bullet steps. Colliders of the same kind and scaled
// size share one Bullet shape.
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

    // Layer collision matrix: whether solid contacts and trigger overlaps happen between
    // objects on layers a and b (0..31). Symmetric; every pair collides by default. A body
    // counts as being on its own object's layer (colliders on child objects included), a
    // static collider or a trigger on its object's layer; objects on a layer outside 0..31
    // collide with everything. Queries ignore the matrix: they take a layer mask.
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    // Row of the matrix: bit b set when `layer` collides with layer b. Setting a row also sets
    // the matching column.
    uint32_t LayerCollisionMask(int layer) const;
    void SetLayerCollisionMask(int layer, uint32_t mask);

    // Work done by Sync and the step's sync, for tests and the bench.
    struct SyncCounters {
        uint64_t syncs = 0;          // steps, and queries that found something to bring up to date
        uint64_t bodyPoses = 0;      // bodies placed from their transform
        uint64_t colliderPoses = 0;  // static colliders and body children re-placed
        uint64_t rebuilds = 0;       // bodies and collider shapes rebuilt
    };
    const SyncCounters& Counters() const;
    // Collision shapes alive for the colliders; colliders of the same kind and scaled size
    // share one.
    size_t ShapeCount() const;
    // Joints whose constraint is in the solver now (see CharacterJoint).
    int SolvedJointCount() const;

    void Simulate(float stepSeconds) override;
    void AfterSimulate() override;
    void Shutdown() override;

    // Brings Bullet up to date with moved transforms and new or removed components without
    // stepping; queries call it. Field edits on existing components wait for the step. Does
    // nothing when no transform changed and no component came or went since the last sync.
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
    // A registered component's setting changed: the next step reads it again.
    void Edited(RigidBody& body);
    void Edited(Collider& collider);

    std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace platform
