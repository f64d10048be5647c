// Bullet 3.24's btDiscreteDynamicsWorld keeps every object in m_collisionObjects and every
// non-static body in m_nonStaticRigidBodies, appends on add, removes by moving the last entry
// into the gap, and walks both arrays each step; StepWorld edits them on that understanding.
#include "platform/physics/StepWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace platform::physics_detail {

bool StepWorld::Parks(const btCollisionObject& o) {
    return o.isStaticObject() || (o.isKinematicObject() && o.getActivationState() == ISLAND_SLEEPING);
}

// Bullet appends a new object (a body to both arrays; its addRigidBody calls
// addCollisionObject), so it is last in the full order too; a parked one comes off the end
// of the stepped arrays again.
void StepWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    if (!filtered_) return;
    allObjects_.push_back(o);
    if (Parks(*o)) {
        m_collisionObjects.pop_back();
        o->setWorldArrayIndex(-1);
    }
}
void StepWorld::addRigidBody(btRigidBody* body) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body);
    AddedBody(*body, before);
}
void StepWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    AddedBody(*body, before);
}
void StepWorld::AddedBody(btRigidBody& body, int before) {
    if (!filtered_ || m_nonStaticRigidBodies.size() == before) return;  // static: not in that array
    allNonStatic_.push_back(&body);
    if (body.getWorldArrayIndex() < 0) m_nonStaticRigidBodies.pop_back();
}
void StepWorld::removeCollisionObject(btCollisionObject* o) {
    // Bodies go through removeRigidBody.
    if (!btRigidBody::upcast(o) && filtered_ && !RemoveInOrder(*o, nullptr)) Unfilter();
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}
void StepWorld::removeRigidBody(btRigidBody* body) {
    if (filtered_ && !RemoveInOrder(*body, body)) Unfilter();
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Bullet removes by moving the last object into the gap. When the object and the one moved
// are both stepped, Bullet's removal from the stepped arrays is the same move there (the last
// stepped object is the last object); when both are parked, the stepped arrays do not change.
bool StepWorld::RemoveInOrder(btCollisionObject& o, btRigidBody* body) {
    const bool stepped = o.getWorldArrayIndex() >= 0;
    const auto keepsOrder = [stepped, &o](const btCollisionObject* last) {
        return last == &o || (last->getWorldArrayIndex() >= 0) == stepped;
    };
    // From the end: what comes and goes is mostly what came last.
    const auto find = [](const auto& array, const auto* x) {
        int k = array.size() - 1;
        while (k >= 0 && array[k] != x) --k;
        return k;
    };
    const int i = find(allObjects_, &o);
    if (i < 0 || !keepsOrder(allObjects_[allObjects_.size() - 1])) return false;
    const int j = body ? find(allNonStatic_, body) : -1;
    if (j >= 0 && !keepsOrder(allNonStatic_[allNonStatic_.size() - 1])) return false;
    allObjects_.swap(i, allObjects_.size() - 1);
    allObjects_.pop_back();
    if (j >= 0) {
        allNonStatic_.swap(j, allNonStatic_.size() - 1);
        allNonStatic_.pop_back();
    }
    return true;
}

void StepWorld::Filter() {
    if (filtered_) return;
    filtered_ = true;
    allObjects_ = m_collisionObjects;
    allNonStatic_ = m_nonStaticRigidBodies;
    int kept = 0;
    for (int i = 0; i < allObjects_.size(); ++i) {
        btCollisionObject* o = allObjects_[i];
        if (Parks(*o)) {
            o->setWorldArrayIndex(-1);
            continue;
        }
        o->setWorldArrayIndex(kept);
        m_collisionObjects[kept++] = o;
    }
    m_collisionObjects.resize(kept);
    kept = 0;
    for (int i = 0; i < allNonStatic_.size(); ++i)
        if (!Parks(*allNonStatic_[i])) m_nonStaticRigidBodies[kept++] = allNonStatic_[i];
    m_nonStaticRigidBodies.resize(kept);
}

void StepWorld::Unfilter() {
    if (!filtered_) return;
    filtered_ = false;
    m_collisionObjects = allObjects_;
    for (int i = 0; i < m_collisionObjects.size(); ++i) m_collisionObjects[i]->setWorldArrayIndex(i);
    m_nonStaticRigidBodies = allNonStatic_;
}

void StepWorld::Wake(btRigidBody& body) {
    if (filtered_ && body.getWorldArrayIndex() < 0 && body.getBroadphaseHandle()) Unfilter();
    body.activate(true);
}

void StepWorld::NoteSleepers() {
    if (!filtered_) return;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (Parks(*m_nonStaticRigidBodies[i])) {
            Unfilter();
            return;
        }
}

void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
    const btVector3 zero(0, 0, 0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        const bool still = body->getAngularVelocity() == zero;
        // A body falls asleep with its velocities zeroed and is moved only by what wakes it;
        // its predicted pose is read only while it is awake, and damping leaves zero as it is.
        if (body->getActivationState() == ISLAND_SLEEPING && still && body->getLinearVelocity() == zero) continue;
        // The solver's implicit gyroscopic impulse is exactly zero without turning; nothing
        // between here and the solver changes the angular velocity.
        const int flags = body->getFlags();
        const int gyro = still ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                               : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        if (gyro != flags) body->setFlags(gyro);
        // Without damping (and the engine never asks for Bullet's additional damping) this
        // multiplies both velocities by pow(1, step), which is exactly 1.
        if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

int StepWorld::FindJoint(const btTypedConstraint& c) const {
    for (int i = joints_.size() - 1; i >= 0; --i)
        if (joints_[i].constraint == &c) return i;
    return -1;
}

void StepWorld::ListSolved() {
    m_constraints.resize(0);
    for (int i = 0; i < joints_.size(); ++i)
        if (joints_[i].solved) m_constraints.push_back(joints_[i].constraint);
}

void StepWorld::AddJoint(btTypedConstraint& c, bool disableCollisions, bool solved) {
    joints_.push_back(Joint{&c, disableCollisions, solved});
    // Last in the full list, so last among the solved ones too.
    if (solved) btDiscreteDynamicsWorld::addConstraint(&c, disableCollisions);
}

void StepWorld::RemoveJoint(btTypedConstraint& c) {
    const int i = FindJoint(c);
    if (i < 0) return;
    if (joints_[i].solved) btDiscreteDynamicsWorld::removeConstraint(&c);
    joints_.swap(i, joints_.size() - 1);
    joints_.pop_back();
    // The joint moved into the gap may be a solved one, which changes their order.
    ListSolved();
}

void StepWorld::SetSolved(btTypedConstraint& c, bool solved) {
    const int i = FindJoint(c);
    if (i < 0 || joints_[i].solved == solved) return;
    joints_[i].solved = solved;
    // Bullet's own add and remove keep the bodies' lists of linked constraints, which decide
    // whether two linked bodies collide.
    if (solved)
        btDiscreteDynamicsWorld::addConstraint(&c, joints_[i].disableCollisions);
    else
        btDiscreteDynamicsWorld::removeConstraint(&c);
    ListSolved();
}

namespace {

// Bullet's island of a constraint: its first body's, or its second's when the first has none.
int IslandOf(const btTypedConstraint& c) {
    const int a = c.getRigidBodyA().getIslandTag();
    return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
}

// Bullet's island callback (btDiscreteDynamicsWorld.cpp's InplaceSolverIslandCallback), which
// hands each awake island's bodies, contacts and constraints to the solver, gathered into
// batches of a minimum size. The islands come in ascending order and the constraints are
// sorted by island, so a cursor finds each island's constraints where Bullet searched from
// the start of the list.
struct SolveIslands : btSimulationIslandManager::IslandCallback {
    SolveIslands(btConstraintSolver& solver, btDispatcher& dispatcher, const btContactSolverInfo& info,
                 btIDebugDraw* debugDrawer, btTypedConstraint** sorted, const int* islands, int count)
        : solver(solver),
          dispatcher(dispatcher),
          info(info),
          debugDrawer(debugDrawer),
          sorted(sorted),
          islands(islands),
          count(count) {}
    btConstraintSolver& solver;
    btDispatcher& dispatcher;
    const btContactSolverInfo& info;
    btIDebugDraw* debugDrawer;
    btTypedConstraint** sorted;
    const int* islands;  // of each sorted constraint
    int count;
    int cursor = 0;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> constraints;

    void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds,
                       int numManifolds, int islandId) override {
        if (islandId < 0) {
            // Islands not split: everything in one group.
            solver.solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, count ? sorted : nullptr, count,
                              info, debugDrawer, &dispatcher);
            return;
        }
        while (cursor < count && islands[cursor] < islandId) ++cursor;
        int end = cursor;
        while (end < count && islands[end] == islandId) ++end;
        btTypedConstraint** first = end > cursor ? sorted + cursor : nullptr;
        const int numConstraints = end - cursor;
        cursor = end;
        if (info.m_minimumSolverBatchSize <= 1) {
            solver.solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, first, numConstraints, info,
                              debugDrawer, &dispatcher);
            return;
        }
        for (int i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
        for (int i = 0; i < numManifolds; ++i) manifolds.push_back(islandManifolds[i]);
        for (int i = 0; i < numConstraints; ++i) constraints.push_back(first[i]);
        if (constraints.size() + manifolds.size() > info.m_minimumSolverBatchSize) Flush();
    }
    void Flush() {
        solver.solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(),
                          manifolds.size() ? &manifolds[0] : nullptr, manifolds.size(),
                          constraints.size() ? &constraints[0] : nullptr, constraints.size(), info, debugDrawer,
                          &dispatcher);
        bodies.resize(0);
        manifolds.resize(0);
        constraints.resize(0);
    }
};

}  // namespace

void StepWorld::solveConstraints(btContactSolverInfo& info) {
    BT_PROFILE("solveConstraints");
    // Bullet sorts its constraint array by island with an unstable sort, so where the
    // unsolved joints sit decides the order of the solved ones: the full list is sorted.
    // The islands are read once; the sort compares the same keys as Bullet's, so it makes the
    // same moves.
    // Without a solved joint there is nothing to order.
    if (m_constraints.size() == 0)
        sorting_.resize(0);
    else
        sorting_ = joints_;
    for (int i = 0; i < sorting_.size(); ++i) sorting_[i].island = IslandOf(*sorting_[i].constraint);
    sorting_.quickSort([](const Joint& x, const Joint& y) { return x.island < y.island; });
    m_sortedConstraints.resize(0);
    sortedIslands_.resize(0);
    for (int i = 0; i < sorting_.size(); ++i)
        if (sorting_[i].solved) {
            m_sortedConstraints.push_back(sorting_[i].constraint);
            sortedIslands_.push_back(sorting_[i].island);
        }
    const int count = m_sortedConstraints.size();
    SolveIslands islands(*m_constraintSolver, *getDispatcher(), info, getDebugDrawer(),
                         count ? &m_sortedConstraints[0] : nullptr, count ? &sortedIslands_[0] : nullptr, count);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands);
    islands.Flush();
    m_constraintSolver->allSolved(info, getDebugDrawer());
}

void CollideRecent(btDbvtBroadphase& broadphase, const btDbvtProxy& proxy, btDbvt::ICollide& visit) {
    btDbvt& recent = broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET];
    recent.collideTV(recent.m_root, btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax), visit);
}

}  // namespace platform::physics_detail
