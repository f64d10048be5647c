#pragma once
// Everything in the physics module that depends on Bullet's internals rather than its public
// face, in one place: the step world that parks objects by editing btDiscreteDynamicsWorld's
// protected object arrays and runs its own copy of the world's motion prediction, and the
// reads of the tree broad phase's fixed and dynamic sets that let a resting trigger keep its
// overlaps. It is written against one Bullet release; StepWorldTest runs it beside a plain
// Bullet world and compares every pose bit for bit.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

// Another Bullet may add, remove, predict or stage objects differently. Before moving this
// number, read btDiscreteDynamicsWorld's add/remove and predictUnconstraintMotion and
// btDbvtBroadphase's collide() in the new release against StepWorld.cpp, and run StepWorldTest.
#define SLOWFIRE_STEPWORLD_BULLET_VERSION 324
#if !defined(BT_BULLET_VERSION) || BT_BULLET_VERSION != SLOWFIRE_STEPWORLD_BULLET_VERSION
#error "StepWorld follows the internals of Bullet 3.24; check it against this Bullet (see StepWorld.h)"
#endif

namespace platform::physics_detail {

// Bullet's world with the objects that cannot change by themselves parked: static objects
// and kinematic bodies asleep are left out of the object arrays that Bullet walks every step
// (bounds, kinematic state, activation, islands). They keep their broad-phase entries, so
// contacts and queries find them as before; the rest keep their order, so a step computes
// exactly what it would with them in. A parked object has world array index -1. Objects
// added and removed while parked ones are out change the full arrays as Bullet would; the
// stepped arrays follow where that keeps their order, and are rebuilt otherwise.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    ~StepWorld() override { Unfilter(); }

    // Bullet adds and removes on the full arrays.
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    // Before a step: parks what may be parked (a no-op when nothing changed since).
    void Filter();
    // The full arrays back, in Bullet's own order; the next Filter parks again.
    void Unfilter();
    // Wakes a body; a parked one goes back into the arrays first.
    void Wake(btRigidBody& body);
    // After a step: kinematic bodies that fell asleep in it are parked at the next step.
    void NoteSleepers();

protected:
    // Bullet's prediction, less what cannot change anything: a sleeping body at rest, damping
    // that is zero, and the gyroscopic term of a body that does not turn.
    void predictUnconstraintMotion(btScalar timeStep) override;
    // Bullet's, but each island finds its joints by a binary search of the sorted list rather
    // than a pass over all of them, which cost islands × joints a step. The solver gets the
    // same groups in the same order.
    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    static bool Parks(const btCollisionObject& o);
    // Takes `o` out of the full arrays as Bullet's own removal would, when Bullet's removal
    // from the stepped arrays then keeps them in the full arrays' order; false (and nothing
    // done) otherwise.
    bool RemoveInOrder(btCollisionObject& o, btRigidBody* body);
    // After Bullet's addRigidBody, which had `before` non-static bodies: the full array follows.
    void AddedBody(btRigidBody& body, int before);
    // Bullet's InplaceSolverIslandCallback with the search above.
    struct IslandSolver : btSimulationIslandManager::IslandCallback {
        btContactSolverInfo* info = nullptr;
        btConstraintSolver* solver = nullptr;
        btDispatcher* dispatcher = nullptr;
        btIDebugDraw* debugDrawer = nullptr;
        btTypedConstraint** sorted = nullptr;
        int count = 0;
        btAlignedObjectArray<btCollisionObject*> bodies;
        btAlignedObjectArray<btPersistentManifold*> manifolds;
        btAlignedObjectArray<btTypedConstraint*> constraints;
        void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds,
                           int numManifolds, int islandId) override;
        void ProcessConstraints();
    };
    IslandSolver islandSolver_;
    btAlignedObjectArray<btCollisionObject*> allObjects_;
    btAlignedObjectArray<btRigidBody*> allNonStatic_;
    bool filtered_ = false;
};

// The tree broad phase keeps what set its bounds in the last two steps (moved, woke, came, or
// was rebuilt or refiltered) in its dynamic set and everything else in its fixed set.
// `o`'s proxy when it sits in the fixed set, else null.
inline const btDbvtProxy* FixedProxy(const btCollisionObject* o) {
    // btDbvtBroadphase marks a proxy of its fixed set with the stage STAGECOUNT.
    const auto* p = o ? static_cast<const btDbvtProxy*>(o->getBroadphaseHandle()) : nullptr;
    return p && p->stage == btDbvtBroadphase::STAGECOUNT ? p : nullptr;
}
// Calls `visit` on every leaf of the dynamic set whose bounds meet `proxy`'s.
void CollideRecent(btDbvtBroadphase& broadphase, const btDbvtProxy& proxy, btDbvt::ICollide& visit);

}  // namespace platform::physics_detail
