#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

using namespace physics_detail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() { impl_->ShutdownAll(); }

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<PhysicsWorld>() : nullptr;
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::Warning("PhysicsWorld: gravity must be finite; kept the old value");
        return;
    }
    if (g != impl_->gravity)
        for (auto& bs : impl_->bodies) impl_->QueueEdited(*bs);
    impl_->gravity = g;
    if (impl_->world) impl_->world->setGravity(ToBt(g));
}

namespace {
bool LayerInRange(int layer, const char* what) {
    if (layer >= 0 && layer < 32) return true;
    Log::Warning(std::string("PhysicsWorld.") + what + ": layer " + std::to_string(layer) +
                 " is outside 0..31; ignored");
    return false;
}
}  // namespace

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (impl_->layerRows[a] >> b & 1u) != 0;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (!LayerInRange(a, "SetLayersCollide") || !LayerInRange(b, "SetLayersCollide")) return;
    if (LayersCollide(a, b) == collide) return;
    if (collide) {
        impl_->layerRows[a] |= 1u << b;
        impl_->layerRows[b] |= 1u << a;
    } else {
        impl_->layerRows[a] &= ~(1u << b);
        impl_->layerRows[b] &= ~(1u << a);
    }
    impl_->filterChanged = true;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? impl_->layerRows[layer] : ~0u;
}

void PhysicsWorld::SetLayerCollisionMask(int layer, uint32_t mask) {
    if (!LayerInRange(layer, "SetLayerCollisionMask")) return;
    for (int b = 0; b < 32; ++b) SetLayersCollide(layer, b, (mask >> b & 1u) != 0);
}

const PhysicsWorld::SyncCounters& PhysicsWorld::Counters() const { return impl_->counters; }

size_t PhysicsWorld::ShapeCount() const { return impl_->LiveShapes(); }

void PhysicsWorld::Simulate(float stepSeconds) {
    if (impl_->shutDown) return;
    impl_->Prepare(true, stepSeconds);
    impl_->Step(stepSeconds);
}

void PhysicsWorld::AfterSimulate() {
    if (!impl_->shutDown) impl_->Dispatch();
}

void PhysicsWorld::Shutdown() { impl_->ShutdownAll(); }

void PhysicsWorld::Sync() {
    if (!impl_->shutDown) impl_->Prepare(false, 0.0f);
}

void PhysicsWorld::Add(RigidBody& body) {
    if (!impl_->shutDown) impl_->AddBody(body);
}
void PhysicsWorld::Remove(RigidBody& body) {
    if (!impl_->shutDown) impl_->RemoveBody(body);
}
void PhysicsWorld::Add(Collider& collider) {
    if (!impl_->shutDown) impl_->AddCollider(collider);
}
void PhysicsWorld::Remove(Collider& collider) {
    if (!impl_->shutDown) impl_->RemoveCollider(collider);
}
void PhysicsWorld::Add(CharacterJoint& joint) {
    if (!impl_->shutDown) impl_->AddJoint(joint);
}
void PhysicsWorld::Remove(CharacterJoint& joint) {
    if (!impl_->shutDown) impl_->RemoveJoint(joint);
}
void PhysicsWorld::Edited(RigidBody& body) {
    if (!impl_->shutDown && body.slot_) impl_->QueueEdited(*body.slot_);
}
void PhysicsWorld::Edited(Collider& collider) {
    if (!impl_->shutDown && collider.slot_) impl_->QueueEdited(*collider.slot_);
}

namespace physics_detail {

namespace {

template <class T>
void EraseSlot(std::vector<std::unique_ptr<T>>& v, const T* slot) {
    v.erase(std::remove_if(v.begin(), v.end(), [slot](const auto& p) { return p.get() == slot; }), v.end());
}

btCollisionShape* MakeShape(const ScaledShape& d) {
    constexpr float kMin = 1e-4f;
    switch (d.kind) {
        case ColliderShape::BOX: {
            const btVector3 h(std::max(d.halfExtents.x, kMin), std::max(d.halfExtents.y, kMin),
                              std::max(d.halfExtents.z, kMin));
            auto* box = new btBoxShape(h);
            // Bullet keeps the margin inside the box; a small box needs a smaller one.
            box->setMargin(std::min(0.04f, 0.2f * h[h.minAxis()]));
            return box;
        }
        case ColliderShape::SPHERE: return new btSphereShape(std::max(d.radius, kMin));
        case ColliderShape::CAPSULE: {
            const float r = std::max(d.radius, kMin);
            const float h = 2.0f * d.halfSegment;
            if (h < kMin) return new btSphereShape(r);
            if (d.axis == 0) return new btCapsuleShapeX(r, h);
            if (d.axis == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
    }
    return new btSphereShape(kMin);
}

float DampingFor(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// Bullet's friction and restitution from a material, kept in the usable range.
void ApplyMaterial(btCollisionObject& o, const PhysicsMaterial& m) {
    const float friction = m.friction > 0.0f ? std::min(m.friction, 10.0f) : 0.0f;
    const float restitution = m.bounciness > 0.0f ? std::min(m.bounciness, 1.0f) : 0.0f;
    if (o.getFriction() != friction) o.setFriction(friction);
    if (o.getRestitution() != restitution) o.setRestitution(restitution);
}

int LayerOf(const SceneObject& o) {
    const int layer = o.Layer();
    return layer >= 0 && layer < 32 ? layer : NO_LAYER;
}

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

}  // namespace

// ---- Parking ----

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

Impl::Impl(PhysicsWorld& w) : owner(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
    for (uint32_t& row : layerRows) row = ~0u;
    layerFilter.rows = layerRows;
    world->getPairCache()->setOverlapFilterCallback(&layerFilter);
    // Bounds are refreshed where objects move (teleports, write-back, collider poses) and by
    // Bullet for awake bodies; sleeping and static objects cost nothing per step.
    world->setForceUpdateAllAabbs(false);
}

Impl::~Impl() { ShutdownAll(); }

void Impl::ShutdownAll() {
    if (shutDown) return;
    shutDown = true;
    for (auto& js : joints) {
        if (js->constraint) world->removeConstraint(js->constraint.get());
        js->joint->slot_ = nullptr;
    }
    for (auto& bs : bodies) {
        RemoveBodyFromWorld(*bs);
        bs->body->slot_ = nullptr;
    }
    for (auto& cs : colliders) {
        RemoveOwnObject(*cs);
        cs->collider->slot_ = nullptr;
    }
    joints.clear();
    bodies.clear();
    colliders.clear();
    retiredShapes.clear();
    triggerPairs.clear();
    contactPairs.clear();
    pending.clear();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

// ---- Registration ----

void Impl::AddBody(RigidBody& r) {
    if (r.slot_) return;
    auto bs = std::make_unique<BodySlot>();
    bs->body = &r;
    bs->transform = &r.GetTransform();
    bs->serial = nextSerial++;
    bs->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bs->compound.get(), btVector3(0.1f, 0.1f, 0.1f));
    bs->rb = std::make_unique<btRigidBody>(info);
    bs->rb->setUserPointer(bs.get());
    bs->rb->setUserIndex(OWNER_BODY);
    bs->rb->setFlags(bs->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bs->rb->setLinearVelocity(ToBt(r.velocity_));
    bs->rb->setAngularVelocity(ToBt(r.angularVelocity_));
    bs->kinematic = r.IsKinematic();
    NoteScene(r.GetSceneObject());
    Queue(*bs);
    // Placed at once, so that the body reads right before its first step.
    const Transform& t = r.GetTransform();
    TeleportBody(*bs, t.Position(), t.Rotation());
    r.slot_ = bs.get();
    bodies.push_back(std::move(bs));
    MarkSubtreeForAttachment(r.GetSceneObject());
}

void Impl::MarkSubtreeForAttachment(const SceneObject& root) {
    for (const auto& c : root.Components())
        if (c->SystemRole() == Component::ROLE_COLLIDER)
            if (ColliderSlot* cs = static_cast<Collider*>(c.get())->slot_) {
                cs->attachDirty = true;
                Queue(*cs);
            }
    for (const auto& child : root.Children()) MarkSubtreeForAttachment(*child);
}

void Impl::RemoveBody(RigidBody& r) {
    BodySlot* bs = r.slot_;
    if (!bs) return;
    for (auto& js : joints)
        if (js->a == bs || js->b == bs) DropJoint(*js);
    r.velocity_ = FromBt(bs->rb->getLinearVelocity());
    r.angularVelocity_ = FromBt(bs->rb->getAngularVelocity());
    RemoveBodyFromWorld(*bs);
    for (ColliderSlot* cs : bs->colliders) {
        TriggerChanged(*cs);
        cs->body = nullptr;
        cs->childIndex = -1;
        cs->needsRebuild = true;
        cs->attachDirty = true;
        Queue(*cs);
    }
    if (bs->queued) std::erase(dirtyBodies, bs);
    if (bs->movedByCode) std::erase(movedByCodeList, bs);
    if (bs->pendingQueued) std::erase(pendingBodies, bs);
    r.slot_ = nullptr;
    EraseSlot(bodies, bs);
}

void Impl::AddCollider(Collider& c) {
    if (c.slot_) return;
    auto cs = std::make_unique<ColliderSlot>();
    cs->collider = &c;
    cs->transform = &c.GetTransform();
    cs->serial = nextSerial++;
    c.slot_ = cs.get();
    Queue(*cs);
    colliders.push_back(std::move(cs));
    NoteScene(c.GetSceneObject());
    // Listed once built (a new slot has no object yet).
}

void Impl::RemoveCollider(Collider& c) {
    ColliderSlot* cs = c.slot_;
    if (!cs) return;
    ForgetPairs(cs->serial);
    RemoveOwnObject(*cs);
    if (BodySlot* bs = cs->body) {
        bs->colliders.erase(std::remove(bs->colliders.begin(), bs->colliders.end(), cs), bs->colliders.end());
        for (ColliderSlot*& child : bs->children)
            if (child == cs) child = nullptr;
        bs->needsRebuild = true;
        Queue(*bs);
    }
    // The body's compound may still hold the shape until the body is rebuilt.
    if (cs->shape) retiredShapes.push_back(std::move(cs->shape));
    if (cs->queued) std::erase(dirtyColliders, cs);
    TriggerChanged(*cs);
    c.slot_ = nullptr;
    EraseSlot(colliders, cs);
}

void Impl::AddJoint(CharacterJoint& j) {
    if (j.slot_) return;
    auto js = std::make_unique<JointSlot>();
    js->joint = &j;
    j.slot_ = js.get();
    joints.push_back(std::move(js));
}

void Impl::RemoveJoint(CharacterJoint& j) {
    JointSlot* js = j.slot_;
    if (!js) return;
    DropJoint(*js);
    j.slot_ = nullptr;
    EraseSlot(joints, js);
}

// ---- Bringing Bullet up to date ----

void Impl::MarkSynced(BodySlot& bs) { bs.syncedVersion = bs.transform->WorldVersion(); }

void Impl::MarkSynced(ColliderSlot& cs) { cs.syncedVersion = cs.transform->WorldVersion(); }

void Impl::NoteScene(const SceneObject& o) {
    if (!scene) scene = o.GetScene();
}

void Impl::TakeChanges() {
    if (!scene || !scene->HasChangedTransforms()) return;
    scene->TakeChangedTransforms(changedTransforms);
    for (Transform* t : changedTransforms) MarkSubtreeMoved(t->GetSceneObject());
    changedTransforms.clear();
}

void Impl::MarkSubtreeMoved(const SceneObject& root) {
    for (const auto& c : root.Components()) {
        const uint8_t role = c->SystemRole();
        if (role == Component::ROLE_COLLIDER) {
            if (ColliderSlot* cs = static_cast<Collider*>(c.get())->slot_) {
                cs->moved = true;
                Queue(*cs);
            }
        } else if (role == Component::ROLE_RIGID_BODY) {
            if (BodySlot* bs = static_cast<RigidBody*>(c.get())->slot_) {
                bs->moved = true;
                Queue(*bs);
            }
        }
    }
    for (const auto& child : root.Children()) MarkSubtreeMoved(*child);
}

void Impl::SyncCollider(ColliderSlot& cs, bool forStep) {
    // Never placed yet, or under a changed transform: read where it is now.
    const bool moved = cs.moved || cs.syncedVersion == ~0ull;
    cs.moved = false;
    // A query looks at what moved and what is new; field edits wait for the step.
    if (!forStep && !moved && !cs.attachDirty && !cs.needsRebuild) return;
    const uint64_t v = moved ? cs.transform->WorldVersion() : cs.syncedVersion;
    RefreshCollider(cs, v);
    if (v != cs.syncedVersion) movedColliders.push_back(&cs);
    if (forStep && !(cs.collider->Material() == cs.material)) {
        cs.material = cs.collider->Material();
        if (cs.object) ApplyMaterial(*cs.object, cs.material);
        if (cs.body && !cs.body->needsRebuild) ApplyBodyMaterial(*cs.body);
    }
    if (forStep && cs.object) {
        const int layer = LayerOf(cs.collider->GetSceneObject());
        if (layer != cs.layer) {
            cs.layer = layer;
            cs.object->setUserIndex2(layer);
            world->refreshBroadphaseProxy(cs.object.get());
        }
    }
}

void Impl::SyncBody(BodySlot& bs, bool forStep) {
    const bool moved = bs.moved || bs.syncedVersion == ~0ull;
    bs.moved = false;
    // Mass, gravity and the rest do not change what a query finds; they wait for the step.
    if (forStep) ApplyBodySettings(bs, false);
    if (bs.needsRebuild) {
        RebuildBody(bs);
        ++counters.rebuilds;
        return;
    }
    if (moved) {
        const uint64_t v = bs.transform->WorldVersion();
        if (v != bs.syncedVersion) {
            TeleportBody(bs, bs.transform->Position(), bs.transform->Rotation());
            bs.syncedVersion = v;
            ++counters.bodyPoses;
        }
    }
    if (forStep && bs.inWorld) {
        const int layer = LayerOf(bs.body->GetSceneObject());
        if (layer != bs.layer) {
            bs.layer = layer;
            bs.rb->setUserIndex2(layer);
            world->refreshBroadphaseProxy(bs.rb.get());
        }
    }
}

namespace {
// Puts a slot on a list once; `listed` says that it is there.
template <class Slot>
void ListOnce(bool& listed, std::vector<Slot*>& list, Slot& slot) {
    if (listed) return;
    listed = true;
    list.push_back(&slot);
}
}  // namespace

void Impl::Queue(ColliderSlot& cs) { ListOnce(cs.queued, dirtyColliders, cs); }
void Impl::Queue(BodySlot& bs) { ListOnce(bs.queued, dirtyBodies, bs); }
void Impl::QueuePending(BodySlot& bs) { ListOnce(bs.pendingQueued, pendingBodies, bs); }
void Impl::QueueEdited(ColliderSlot& cs) {
    cs.edited = true;
    Queue(cs);
}
void Impl::QueueEdited(BodySlot& bs) {
    bs.edited = true;
    Queue(bs);
}

void Impl::Prepare(bool forStep, float step) {
    TakeChanges();
    // A query in a scene where nothing moved, came or went has nothing to bring up to date.
    if (!forStep && dirtyColliders.empty() && dirtyBodies.empty() && !listsDirty) return;
    ++counters.syncs;
    // Colliders first: attachment and shape changes queue their bodies for a rebuild. Only the
    // ones whose transform moved are placed again below. In registration order, as a pass
    // over every slot would go, so that Bullet sees the same sequence; bodies are sorted
    // after the colliders, which may queue more of them.
    movedColliders.clear();
    const auto bySerial = [](const auto* a, const auto* b) { return a->serial < b->serial; };
    std::sort(dirtyColliders.begin(), dirtyColliders.end(), bySerial);
    for (ColliderSlot* cs : dirtyColliders) SyncCollider(*cs, forStep);
    std::sort(dirtyBodies.begin(), dirtyBodies.end(), bySerial);
    for (size_t i = 0; i < dirtyBodies.size(); ++i) SyncBody(*dirtyBodies[i], forStep);
    if (forStep) {
        for (ColliderSlot* cs : dirtyColliders) cs->queued = cs->edited = false;
        for (BodySlot* bs : dirtyBodies) bs->queued = bs->edited = false;
        dirtyColliders.clear();
        dirtyBodies.clear();
    } else {
        // A query leaves setting and layer edits to the step: those slots stay queued.
        std::erase_if(dirtyColliders, [](ColliderSlot* cs) {
            if (cs->edited || (cs->object && LayerOf(cs->collider->GetSceneObject()) != cs->layer)) return false;
            cs->queued = false;
            return true;
        });
        std::erase_if(dirtyBodies, [](BodySlot* bs) {
            if (bs->edited || (bs->inWorld && LayerOf(bs->body->GetSceneObject()) != bs->layer)) return false;
            bs->queued = false;
            return true;
        });
    }
    for (ColliderSlot* cs : movedColliders) UpdateColliderPose(*cs);
    RefreshLists();
    PlaceTriggers();
    if (forStep && filterChanged) RefilterAll();
    retiredShapes.clear();
    if (!forStep) return;
    for (size_t i = 0; i < joints.size(); ++i) RefreshJoint(*joints[i], step);
    // Forces and moves go to the bodies Bullet steps (the dynamic ones and the kinematic ones
    // awake) and to those with something queued; a kinematic body asleep and parked with
    // nothing queued keeps its state. Taken first: a move may wake a parked body, which
    // changes the world's arrays.
    stepBodies.clear();
    bool teleports = false;
    const btAlignedObjectArray<btRigidBody*>& stepped = world->getNonStaticRigidBodies();
    for (int i = 0; i < stepped.size(); ++i) {
        auto* bs = static_cast<BodySlot*>(stepped[i]->getUserPointer());
        bs->stepListed = true;
        stepBodies.push_back(bs);
    }
    for (BodySlot* bs : pendingBodies) {
        bs->pendingQueued = false;
        if (!bs->stepListed) stepBodies.push_back(bs);
        teleports = teleports || (!bs->kinematic && (bs->hasMovePosition || bs->hasMoveRotation));
    }
    pendingBodies.clear();
    // A dynamic body moved by code is placed with its bounds, which adds Bullet's pairs in the
    // order they come: then registration order, as a pass over every body would go. Forces and
    // kinematic moves touch only their own body, in any order.
    if (teleports)
        std::sort(stepBodies.begin(), stepBodies.end(),
                  [](const BodySlot* a, const BodySlot* b) { return a->serial < b->serial; });
    for (BodySlot* bs : stepBodies) {
        bs->stepListed = false;
        ApplyPending(*bs, step);
    }
}

void Impl::RefilterAll() {
    filterChanged = false;
    world->Unfilter();
    // New proxies go through the filter again; pairs it now refuses are dropped.
    btCollisionObjectArray& all = world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) world->refreshBroadphaseProxy(all[i]);
}

void Impl::RefreshLists() {
    if (!listsDirty) return;
    listsDirty = false;
    triggerSlots.clear();
    bodyTriggers.clear();
    for (auto& cs : colliders) {
        cs->listedTrigger = cs->trigger && cs->object;
        if (!cs->listedTrigger) continue;
        triggerSlots.push_back(cs.get());
        if (cs->body) bodyTriggers.push_back(cs.get());
    }
}

BodySlot* Impl::FindAttachment(const Collider& c) const {
    for (const SceneObject* o = &c.GetSceneObject(); o; o = o->Parent())
        for (RigidBody* r : o->GetComponents<RigidBody>())
            if (r->slot_) return r->slot_;
    return nullptr;
}

namespace {
// Identifies the chain of ancestors, so that a move that was a re-parenting is told apart.
uint64_t Ancestry(const SceneObject& o) {
    uint64_t h = 1469598103934665603ull;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
        h = (h ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
    return h;
}
}  // namespace

void Impl::RefreshCollider(ColliderSlot& cs, uint64_t version) {
    Collider& c = *cs.collider;
    const bool moved = version != cs.syncedVersion;
    if (moved || cs.attachDirty) {
        const uint64_t ancestry = Ancestry(c.GetSceneObject());
        if (cs.attachDirty || ancestry != cs.ancestry) {
            cs.attachDirty = false;
            cs.ancestry = ancestry;
            BodySlot* want = FindAttachment(c);
            if (want != cs.body) {
                if (BodySlot* old = cs.body) {
                    old->colliders.erase(std::remove(old->colliders.begin(), old->colliders.end(), &cs),
                                         old->colliders.end());
                    for (ColliderSlot*& child : old->children)
                        if (child == &cs) child = nullptr;
                    old->needsRebuild = true;
                    Queue(*old);
                }
                cs.body = want;
                cs.childIndex = -1;
                if (want) {
                    want->colliders.push_back(&cs);
                    want->needsRebuild = true;
                    Queue(*want);
                }
                cs.needsRebuild = true;
                TriggerChanged(cs);
            }
        }
    }
    const Vec3 scale = moved ? cs.transform->LossyScale() : cs.scale;
    const ColliderShape wanted = c.Shape();
    if (wanted != cs.geometry || scale != cs.scale || c.IsTrigger() != cs.trigger) cs.needsRebuild = true;
    if (!cs.needsRebuild) return;
    cs.geometry = wanted;
    cs.scale = scale;
    cs.trigger = c.IsTrigger();
    BuildColliderShape(cs);
    ++counters.rebuilds;
    TriggerChanged(cs);
    if (cs.body) {
        cs.body->needsRebuild = true;
        Queue(*cs.body);
    }
    cs.syncedVersion = ~0ull;
}

void Impl::BuildColliderShape(ColliderSlot& cs) {
    bool valid = true;
    cs.dims = Scale(cs.geometry, cs.scale, &valid);
    if (!valid && !cs.loggedInvalid) {
        Log::Warning("Collider on " + cs.collider->GetSceneObject().Path() +
                     ": size, radius, scale or direction is not usable; substituted finite values");
        cs.loggedInvalid = true;
    }
    RemoveOwnObject(cs);
    if (cs.shape) retiredShapes.push_back(std::move(cs.shape));
    cs.shape = SharedShape(cs.dims);
    cs.needsRebuild = false;
    if (!cs.body || cs.trigger) AddOwnObject(cs, ShapeWorldFromTransform(cs));
}

std::shared_ptr<btCollisionShape> Impl::SharedShape(const ScaledShape& d) {
    const std::array<float, 7> key{
        static_cast<float>(d.kind), d.halfExtents.x, d.halfExtents.y, d.halfExtents.z, d.radius, d.halfSegment,
        static_cast<float>(d.axis)};
    std::weak_ptr<btCollisionShape>& entry = shapeCache[key];
    if (std::shared_ptr<btCollisionShape> shape = entry.lock()) return shape;
    std::shared_ptr<btCollisionShape> shape(MakeShape(d));
    entry = shape;
    if (shapeCache.size() > 2 * shapeCacheSwept + 64) {
        for (auto it = shapeCache.begin(); it != shapeCache.end();)
            it = it->second.expired() ? shapeCache.erase(it) : std::next(it);
        shapeCacheSwept = shapeCache.size();
    }
    return shape;
}

size_t Impl::LiveShapes() const {
    size_t n = 0;
    for (const auto& [key, shape] : shapeCache) n += shape.expired() ? 0 : 1;
    return n;
}

void Impl::AddOwnObject(ColliderSlot& cs, const btTransform& pose) {
    cs.object = std::make_unique<btCollisionObject>();
    cs.object->setCollisionShape(cs.shape.get());
    cs.object->setWorldTransform(pose);
    cs.object->setUserPointer(&cs);
    cs.object->setUserIndex(OWNER_COLLIDER);
    cs.material = cs.collider->Material();
    ApplyMaterial(*cs.object, cs.material);
    cs.layer = LayerOf(cs.collider->GetSceneObject());
    cs.object->setUserIndex2(cs.layer);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cs.object->setCollisionFlags(flags);
    // Asleep: Bullet skips its bounds each step; whoever moves it refreshes them.
    cs.object->forceActivationState(ISLAND_SLEEPING);
    if (cs.trigger)
        world->addCollisionObject(cs.object.get(), GROUP_TRIGGER, 0);
    else
        world->addCollisionObject(cs.object.get(), GROUP_STATIC, MASK_OTHER);
}

void Impl::RemoveOwnObject(ColliderSlot& cs) {
    if (!cs.object) return;
    if (world) world->removeCollisionObject(cs.object.get());
    cs.object.reset();
}

btTransform Impl::ObjectPose(const SceneObject& o) const {
    const Transform& t = o.GetTransform();
    return Pose(t.Position(), t.Rotation());
}

btTransform Impl::ShapeWorldFromTransform(const ColliderSlot& cs) const {
    const Transform& t = cs.collider->GetTransform();
    const Quat r = t.Rotation();
    return Pose(t.Position() + r * cs.dims.offset, r);
}

WorldShape Impl::ShapeOf(const ColliderSlot& cs) const {
    btTransform pose;
    if (cs.object)
        pose = cs.object->getWorldTransform();
    else if (cs.body)
        pose = cs.body->rb->getWorldTransform() * cs.local;
    else
        pose = ShapeWorldFromTransform(cs);
    return WorldShape{cs.dims, FromBt(pose.getOrigin()), FromBt(pose.getRotation())};
}

float Impl::BodyMass(const BodySlot& bs) const {
    const float m = bs.body->Mass();
    if (std::isfinite(m) && m > 0.0f) return std::max(m, 1e-6f);
    if (!bs.loggedMass) {
        Log::Warning("RigidBody on " + bs.body->GetSceneObject().Path() + ": mass " + std::to_string(m) +
                     " is not positive; using 1");
        const_cast<BodySlot&>(bs).loggedMass = true;
    }
    return 1.0f;
}

void Impl::RebuildBody(BodySlot& bs) {
    RemoveBodyFromWorld(bs);
    const SceneObject& obj = bs.body->GetSceneObject();
    const btTransform inverseObject = ObjectPose(obj).inverse();

    // Centre of mass: the volume-weighted centre of the solid colliders (triggers carry no mass).
    std::vector<btTransform> inBody(bs.colliders.size());
    btVector3 weighted(0, 0, 0);
    float totalVolume = 0.0f;
    for (size_t i = 0; i < bs.colliders.size(); ++i) {
        ColliderSlot& cs = *bs.colliders[i];
        inBody[i] = inverseObject * ShapeWorldFromTransform(cs);
        if (cs.trigger) continue;
        const float vol = std::max(Volume(cs.dims), 1e-9f);
        weighted += inBody[i].getOrigin() * vol;
        totalVolume += vol;
    }
    const Vec3 com = totalVolume > 0.0f ? FromBt(weighted / totalVolume) : Vec3(0.0f);
    const Vec3 shift = com - bs.com;
    bs.com = com;

    const btTransform toComFrame(btQuaternion::getIdentity(), -ToBt(com));
    auto compound = std::make_unique<btCompoundShape>();
    bs.children.clear();
    for (size_t i = 0; i < bs.colliders.size(); ++i) {
        ColliderSlot& cs = *bs.colliders[i];
        cs.local = toComFrame * inBody[i];
        cs.childIndex = -1;
        if (cs.trigger) continue;
        cs.childIndex = static_cast<int>(bs.children.size());
        compound->addChildShape(cs.local, cs.shape.get());
        bs.children.push_back(&cs);
    }
    bs.rb->setCollisionShape(compound.get());
    bs.compound = std::move(compound);
    ApplyBodyMaterial(bs);

    const Transform& t = bs.body->GetTransform();
    TeleportBody(bs, t.Position(), t.Rotation());
    if (glm::length(shift) > 1e-7f) ShiftJointFrames(bs, shift);
    ApplyBodySettings(bs, true);
    AddBodyToWorld(bs);
    MarkSynced(bs);
    for (ColliderSlot* cs : bs.colliders) MarkSynced(*cs);
    bs.needsRebuild = false;
}

void Impl::ApplyBodyMaterial(BodySlot& bs) {
    PhysicsMaterial m;
    for (ColliderSlot* cs : bs.children)
        if (cs) {
            m = cs->material;
            break;
        }
    bs.material = m;
    ApplyMaterial(*bs.rb, m);
}

void Impl::ApplyBodySettings(BodySlot& bs, bool force) {
    RigidBody& r = *bs.body;
    if (!force && r.IsKinematic() == bs.kinematic && r.Mass() == bs.readMass && r.Constraints() == bs.constraints &&
        r.UseGravity() == bs.readUseGravity && r.CanSleep() == bs.canSleep && r.SleepThreshold() == bs.sleepThreshold &&
        gravity == bs.readWorldGravity)
        return;
    bs.readMass = r.Mass();
    bs.readUseGravity = r.UseGravity();
    bs.readWorldGravity = gravity;
    btRigidBody& rb = *bs.rb;
    if (r.IsKinematic() != bs.kinematic) {
        bs.kinematic = r.IsKinematic();
        // Kinematic bodies sit in other collision groups: re-add.
        if (!force) {
            bs.needsRebuild = true;
            return;
        }
    }
    const float m = BodyMass(bs);
    if (force || m != bs.mass) {
        bs.mass = m;
        if (bs.kinematic) {
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            // Sum of the solid shapes' inertias about the centre of mass, mass shared by volume.
            btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
            float totalVolume = 0.0f;
            for (ColliderSlot* cs : bs.children)
                if (cs) totalVolume += std::max(Volume(cs->dims), 1e-9f);
            for (ColliderSlot* cs : bs.children) {
                if (!cs) continue;
                const float share = m * std::max(Volume(cs->dims), 1e-9f) / totalVolume;
                btVector3 local;
                cs->shape->calculateLocalInertia(share, local);
                const btMatrix3x3& rot = cs->local.getBasis();
                btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
                btMatrix3x3 inertia = rot * diag * rot.transpose();
                const btVector3& d = cs->local.getOrigin();
                const float d2 = d.length2();
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) inertia[i][j] += share * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
                sum = sum + inertia;
            }
            btVector3 diagonal(sum[0][0], sum[1][1], sum[2][2]);
            if (totalVolume <= 0.0f) diagonal = btVector3(0.1f, 0.1f, 0.1f) * m;
            diagonal.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
            rb.setMassProps(m, diagonal);
        }
        rb.updateInertiaTensor();
    }
    if (force || r.Constraints() != bs.constraints) {
        bs.constraints = r.Constraints();
        const int c = r.Constraints();
        rb.setLinearFactor(btVector3(c & RigidbodyConstraints::FREEZE_POSITION_X ? 0 : 1,
                                     c & RigidbodyConstraints::FREEZE_POSITION_Y ? 0 : 1,
                                     c & RigidbodyConstraints::FREEZE_POSITION_Z ? 0 : 1));
        rb.setAngularFactor(btVector3(c & RigidbodyConstraints::FREEZE_ROTATION_X ? 0 : 1,
                                      c & RigidbodyConstraints::FREEZE_ROTATION_Y ? 0 : 1,
                                      c & RigidbodyConstraints::FREEZE_ROTATION_Z ? 0 : 1));
    }
    if (r.CanSleep() != bs.canSleep) {
        bs.canSleep = r.CanSleep();
        // A body being built gets its state as it joins the world (AddBodyToWorld).
        if (!force && bs.inWorld) {
            world->Wake(rb);
            rb.forceActivationState(bs.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            rb.setDeactivationTime(0);
        }
    }
    if (force || r.SleepThreshold() != bs.sleepThreshold) {
        bs.sleepThreshold = r.SleepThreshold();
        // Not a number or below zero: never slow enough to sleep.
        const float t = std::isfinite(r.SleepThreshold()) ? std::max(r.SleepThreshold(), 0.0f) : 0.0f;
        rb.setSleepingThresholds(t, t);
    }
    const btVector3 g = r.UseGravity() && !bs.kinematic ? ToBt(gravity) : btVector3(0, 0, 0);
    if (force || g != bs.gravity) {
        bs.gravity = g;
        rb.setGravity(g);
        if (!force && !bs.kinematic) rb.activate(true);
    }
}

void Impl::AddBodyToWorld(BodySlot& bs) {
    btRigidBody& rb = *bs.rb;
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    // A kinematic body that stops moving falls asleep like a dynamic one and then costs
    // nothing per step; every move wakes it again (TeleportBody, ApplyPending).
    if (bs.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.forceActivationState(bs.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    rb.setDeactivationTime(0);
    rb.setCollisionFlags(flags);
    bs.layer = LayerOf(bs.body->GetSceneObject());
    rb.setUserIndex2(bs.layer);
    world->addRigidBody(&rb, bs.kinematic ? GROUP_KINEMATIC : GROUP_DYNAMIC, bs.kinematic ? MASK_OTHER : MASK_DYNAMIC);
    bs.inWorld = true;
}

void Impl::RemoveBodyFromWorld(BodySlot& bs) {
    if (!bs.inWorld) return;
    if (world) world->removeRigidBody(bs.rb.get());
    bs.inWorld = false;
}

void Impl::TeleportBody(BodySlot& bs, const Vec3& objectPosition, const Quat& objectRotation) {
    const btTransform pose = Pose(objectPosition + objectRotation * bs.com, objectRotation);
    btRigidBody& rb = *bs.rb;
    rb.setWorldTransform(pose);
    // Without this a kinematic body would read the jump as velocity.
    rb.setInterpolationWorldTransform(pose);
    bs.lastPose = pose;
    world->Wake(rb);
    if (bs.inWorld) world->updateSingleAabb(&rb);
}

void Impl::UpdateColliderPose(ColliderSlot& cs) {
    const uint64_t v = cs.collider->GetTransform().WorldVersion();
    if (v == cs.syncedVersion) return;
    cs.syncedVersion = v;
    ++counters.colliderPoses;
    if (BodySlot* bs = cs.body) {
        // A collider on the body's own object cannot move relative to it; skip the rounding.
        if (&cs.collider->GetSceneObject() == &bs->body->GetSceneObject()) return;
        const btTransform toComFrame(btQuaternion::getIdentity(), -ToBt(bs->com));
        cs.local = toComFrame * ObjectPose(bs->body->GetSceneObject()).inverse() * ShapeWorldFromTransform(cs);
        if (!cs.trigger && cs.childIndex >= 0 && cs.childIndex < bs->compound->getNumChildShapes()) {
            bs->compound->updateChildTransform(cs.childIndex, cs.local, true);
            if (bs->inWorld) world->updateSingleAabb(bs->rb.get());
        }
    } else if (cs.object) {
        cs.object->setWorldTransform(ShapeWorldFromTransform(cs));
        world->updateSingleAabb(cs.object.get());
    }
}

void Impl::PlaceTriggers() {
    for (ColliderSlot* cs : bodyTriggers) {
        cs->object->setWorldTransform(cs->body->rb->getWorldTransform() * cs->local);
        world->updateSingleAabb(cs->object.get());
    }
}

void Impl::ApplyPending(BodySlot& bs, float step) {
    btRigidBody& rb = *bs.rb;
    // A kinematic body at rest with nothing queued keeps its state: its velocity is unchanged.
    if (bs.kinematic && !bs.hasMovePosition && !bs.hasMoveRotation && !bs.pending.any &&
        rb.getActivationState() == ISLAND_SLEEPING)
        return;
    if (bs.hasMovePosition || bs.hasMoveRotation) {
        const btTransform& cur = rb.getWorldTransform();
        const Quat curRot = FromBt(cur.getRotation());
        const Vec3 curPos = FromBt(cur.getOrigin()) - curRot * bs.com;
        const Vec3 pos = bs.hasMovePosition ? bs.movePosition : curPos;
        const Quat rot = bs.hasMoveRotation ? glm::normalize(bs.moveRotation) : curRot;
        if (bs.kinematic) {
            // Only the world transform: Bullet turns the move into velocity for the step.
            rb.setWorldTransform(Pose(pos + rot * bs.com, rot));
            world->Wake(rb);
        } else {
            TeleportBody(bs, pos, rot);
        }
        // A dynamic body is written back anyway; a kinematic one only when moved like this.
        if (bs.kinematic) ListOnce(bs.movedByCode, movedByCodeList, bs);
        bs.hasMovePosition = bs.hasMoveRotation = false;
    }
    if (!bs.kinematic) {
        const float drag = bs.body->Drag(), angularDrag = bs.body->AngularDrag();
        if (drag != bs.dampedDrag || angularDrag != bs.dampedAngularDrag || step != bs.dampedStep) {
            rb.setDamping(DampingFor(drag, step), DampingFor(angularDrag, step));
            bs.dampedDrag = drag;
            bs.dampedAngularDrag = angularDrag;
            bs.dampedStep = step;
        }
        PendingForces& p = bs.pending;
        if (p.any) {
            const float m = bs.mass;
            const Vec3 dv = p.velocityChange + p.acceleration * step + (p.impulse + p.force * step) / m;
            const Vec3 angular =
                p.torqueImpulse + p.torque * step + (p.velocityChangeTorque + p.accelerationTorque * step) * m;
            const Vec3 dw = p.angularVelocityChange + p.angularAcceleration * step +
                            FromBt(rb.getInvInertiaTensorWorld() * ToBt(angular));
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(dv) * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(dw) * rb.getAngularFactor());
            rb.activate(true);
        }
    }
    if (bs.pending.any) bs.pending = PendingForces{};
    bs.preStepVelocity = FromBt(rb.getLinearVelocity());
}

void Impl::Step(float step) {
    if (!(step > 0.0f)) return;
    world->Filter();
    world->stepSimulation(step, 0);
    world->NoteSleepers();
    WriteBack();
    CheckBrokenJoints();
    PlaceTriggers();
    DetectContacts();
}

void Impl::WriteBack() {
    // The dynamic bodies (all in Bullet's array; only kinematic ones are ever parked) and the
    // kinematic ones moved by code in this step, those that moved.
    std::vector<WriteEntry>& order = writeOrder;
    order.clear();
    const auto moved = [&order](BodySlot* bs) {
        if (!(bs->rb->getWorldTransform() == bs->lastPose))
            order.push_back(WriteEntry{static_cast<uint64_t>(Depth(bs->body->GetSceneObject())), bs->serial, bs});
    };
    const btAlignedObjectArray<btRigidBody*>& stepped = world->getNonStaticRigidBodies();
    for (int i = 0; i < stepped.size(); ++i) {
        auto* bs = static_cast<BodySlot*>(stepped[i]->getUserPointer());
        if (!bs->kinematic) moved(bs);
    }
    for (BodySlot* bs : movedByCodeList) {
        bs->movedByCode = false;
        if (bs->inWorld && bs->kinematic) moved(bs);
    }
    movedByCodeList.clear();
    // Parents first, so each child converts its pose against its parent's new placement;
    // within a depth in registration order.
    std::sort(order.begin(), order.end(), [](const WriteEntry& a, const WriteEntry& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.serial < b.serial;
    });
    for (const WriteEntry& entry : order) {
        BodySlot* bs = entry.body;
        const btTransform& w = bs->rb->getWorldTransform();
        const Quat rot = FromBt(w.getRotation());
        Transform& t = bs->body->GetTransform();
        t.SetSimulatedPose(FromBt(w.getOrigin()) - rot * bs->com, rot);
        bs->lastPose = w;
        // Bullet computed the bounds before integrating; queries and trigger tests need these.
        world->updateSingleAabb(bs->rb.get());
        MarkSynced(*bs);
        for (ColliderSlot* cs : bs->colliders) MarkSynced(*cs);
    }
}

}  // namespace physics_detail
}  // namespace platform
