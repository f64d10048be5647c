// Bullet 3.24's btDiscreteDynamicsWorld keeps every object in m_collisionObjects and every
// non-static body in m_nonStaticRigidBodies, appends on add, removes by moving the last entry
// into the gap, and walks both arrays each step; StepWorld edits them on that understanding.
#include "platform/physics/StepWorld.h"

#include <algorithm>

namespace platform::physics_detail {

namespace {
// As Bullet's btGetConstraintIslandId: the island of the joint's first body, else its second's.
int IslandOf(const btTypedConstraint* c) {
    const int a = c->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : c->getRigidBodyB().getIslandTag();
}
struct OnIsland {
    bool operator()(const btTypedConstraint* l, const btTypedConstraint* r) const { return IslandOf(l) < IslandOf(r); }
};
}  // namespace

void StepWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < getNumConstraints(); i++) m_sortedConstraints[i] = m_constraints[i];
    m_sortedConstraints.quickSort(OnIsland());
    IslandSolver& s = islandSolver_;
    s.info = &solverInfo;
    s.solver = m_constraintSolver;
    s.dispatcher = getDispatcher();
    s.debugDrawer = getDebugDrawer();
    s.sorted = getNumConstraints() ? &m_sortedConstraints[0] : nullptr;
    s.count = m_sortedConstraints.size();
    s.bodies.resize(0);
    s.manifolds.resize(0);
    s.constraints.resize(0);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &s);
    s.ProcessConstraints();
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

void StepWorld::IslandSolver::processIsland(btCollisionObject** islandBodies, int numBodies,
                                            btPersistentManifold** islandManifolds, int numManifolds, int islandId) {
    if (islandId < 0) {
        solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, sorted, count, *info, debugDrawer,
                           dispatcher);
        return;
    }
    // The list is sorted by island, so the island's joints are one run of it.
    btTypedConstraint** end = sorted + count;
    btTypedConstraint** first =
        std::lower_bound(sorted, end, islandId, [](const btTypedConstraint* c, int id) { return IslandOf(c) < id; });
    btTypedConstraint** last =
        std::upper_bound(first, end, islandId, [](int id, const btTypedConstraint* c) { return id < IslandOf(c); });
    btTypedConstraint** start = first != last ? first : nullptr;
    const int n = static_cast<int>(last - first);
    if (info->m_minimumSolverBatchSize <= 1) {
        solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, start, n, *info, debugDrawer,
                           dispatcher);
        return;
    }
    for (int i = 0; i < numBodies; i++) bodies.push_back(islandBodies[i]);
    for (int i = 0; i < numManifolds; i++) manifolds.push_back(islandManifolds[i]);
    for (int i = 0; i < n; i++) constraints.push_back(start[i]);
    if (constraints.size() + manifolds.size() > info->m_minimumSolverBatchSize) ProcessConstraints();
}

void StepWorld::IslandSolver::ProcessConstraints() {
    solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                       manifolds.size(), constraints.size() ? &constraints[0] : nullptr, constraints.size(), *info,
                       debugDrawer, dispatcher);
    bodies.resize(0);
    manifolds.resize(0);
    constraints.resize(0);
}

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

void CollideRecent(btDbvtBroadphase& broadphase, const btDbvtProxy& proxy, btDbvt::ICollide& visit) {
    btDbvt& recent = broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET];
    recent.collideTV(recent.m_root, btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax), visit);
}

}  // namespace platform::physics_detail
