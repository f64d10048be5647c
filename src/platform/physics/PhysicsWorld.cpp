/*
 * Runs the rigid-body simulation over Bullet: components register slots, calls from outside queue
 * edits, and a step turns both into motion. Simulate first brings the queued slots up to date and
 * applies pending forces and moves, then steps Bullet and copies the resulting poses back to the
 * transforms. Sync does the first part alone, without settings, forces or moves, for the benefit
 * of queries. Slots are linked to their components in both directions by raw pointers, so
 * registration, removal and shutdown have to keep both ends and the queues consistent. After
 * shutdown the entry points do nothing or return defaults.
 */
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

// Null when no engine is current, so callers must check the result.
PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<PhysicsWorld>() : nullptr;
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

// A vector with one bad component is refused whole, so a NaN never reaches the bodies' velocities
// from here.
void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::Warning("PhysicsWorld: gravity must be finite; kept the old value");
        return;
    }
    // Bodies opt out of Bullet's world gravity and carry their own, so setting it on the world
    // alone would not reach them. Queuing them makes the next step's ApplyBodySettings compare
    // against the new value.
    if (g != impl_->gravity)
        for (auto& bs : impl_->bodies) impl_->QueueEdited(*bs);
    impl_->gravity = g;
    if (impl_->world) impl_->world->setGravity(ToBt(g));
}

namespace {
// The bound is the 32 bits of a layer's row; a shift by 32 or more, or by a negative count, would
// be undefined.
bool LayerInRange(int layer, const char* what) {
    if (layer >= 0 && layer < 32) return true;
    Log::Warning(std::string("PhysicsWorld.") + what + ": layer " + std::to_string(layer) +
                 " is outside 0..31; ignored");
    return false;
}
}  // namespace

// An index out of range reads as colliding and logs nothing, unlike the setters.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    // The shift binds tighter than the mask: with row 0b1010, b = 3 gives 1 and b = 2 gives 0.
    return (impl_->layerRows[a] >> b & 1u) != 0;
}

// Sets the bit in both rows, which keeps the matrix symmetric, so that reading one row is enough.
// An unchanged pair returns early and spares the costly refiltering of every object.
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
    // Taken up by the next step's Prepare, which refreshes the proxies; a query's Prepare leaves
    // the flag set.
    impl_->filterChanged = true;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? impl_->layerRows[layer] : ~0u;
}

// Goes bit by bit through SetLayersCollide, so other layers' rows change too. Mask 0b1 for layer 2
// leaves it colliding with layer 0 alone, and bit 2 is cleared in rows 1 to 31, its own included.
void PhysicsWorld::SetLayerCollisionMask(int layer, uint32_t mask) {
    if (!LayerInRange(layer, "SetLayerCollisionMask")) return;
    for (int b = 0; b < 32; ++b) SetLayersCollide(layer, b, (mask >> b & 1u) != 0);
}

const PhysicsWorld::SyncCounters& PhysicsWorld::Counters() const { return impl_->counters; }

size_t PhysicsWorld::ShapeCount() const { return impl_->LiveShapes(); }

int PhysicsWorld::SolvedJointCount() const { return impl_->world ? impl_->world->getNumConstraints() : 0; }

// Prepare must come first: Step works on the shapes, settings, velocities and poses it has put
// into Bullet. With a step of zero or less the preparation still runs, but Bullet does not
// advance.
void PhysicsWorld::Simulate(float stepSeconds) {
    if (impl_->shutDown) return;
    impl_->Prepare(true, stepSeconds);
    impl_->Step(stepSeconds);
}

void PhysicsWorld::AfterSimulate() {
    if (!impl_->shutDown) impl_->Dispatch();
}

void PhysicsWorld::Shutdown() { impl_->ShutdownAll(); }

// The step length is not used here: in query mode Prepare returns before it reaches joints, forces
// and moves, which stay queued for the next step.
void PhysicsWorld::Sync() {
    if (!impl_->shutDown) impl_->Prepare(false, 0.0f);
}

// Components can outlive the simulation. ShutdownAll has by then cleared their slots and destroyed
// the Bullet world, so late registrations and removals are dropped here.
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
// Marks the slot and leaves the reading of the new values to the next step, so several edits
// between two steps cost one update. A component that is not registered has no slot to mark.
void PhysicsWorld::Edited(RigidBody& body) {
    if (!impl_->shutDown && body.slot_) impl_->QueueEdited(*body.slot_);
}
void PhysicsWorld::Edited(Collider& collider) {
    if (!impl_->shutDown && collider.slot_) impl_->QueueEdited(*collider.slot_);
}

namespace physics_detail {

namespace {

// Destroys the slot, since the vector owns it; raw pointers to it in queues and other slots must
// be gone first. The remaining slots keep their registration order.
template <class T>
void EraseSlot(std::vector<std::unique_ptr<T>>& v, const T* slot) {
    v.erase(std::remove_if(v.begin(), v.end(), [slot](const auto& p) { return p.get() == slot; }), v.end());
}

// Bullet scales velocity by (1 - damping)^dt in a step. This solves for the damping that makes
// that factor 1 / (1 + drag * dt). With drag 1 and dt 0.02, the result is 1 - (1/1.02)^50, about
// 0.628, and the step keeps 1/1.02, about 98% of the velocity. The negated tests also send NaN to
// 0.
float DampingFor(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// Counts ancestors: 0 for a root, 1 for its child. WriteBack sorts by it.
int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

// The diagonal of the body's inertia: the sum of the solid shapes' inertias about the centre
// of mass, mass `m` shared by volume.
btVector3 CompoundInertia(const BodySlot& bs, float m) {
    // Summed as a full tensor because rotated shapes contribute off-diagonal terms; those are
    // dropped at the end, as Bullet takes a diagonal.
    btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
    float totalVolume = 0.0f;
    // An entry is null when its collider has left the body and the rebuild is still due. The floor
    // gives a shape without volume a tiny share and keeps the division below away from zero.
    for (ColliderSlot* cs : bs.children)
        if (cs) totalVolume += std::max(Volume(cs->dims), 1e-9f);
    for (ColliderSlot* cs : bs.children) {
        if (!cs) continue;
        const float share = m * std::max(Volume(cs->dims), 1e-9f) / totalVolume;
        btVector3 local;
        cs->shape->calculateLocalInertia(share, local);
        const btMatrix3x3& rot = cs->local.getBasis();
        btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        // Turns the shape's inertia from its own axes into the body's.
        btMatrix3x3 inertia = rot * diag * rot.transpose();
        const btVector3& d = cs->local.getOrigin();
        const float d2 = d.length2();
        // Parallel axis theorem: moves the inertia from the shape's centre to the body's centre of
        // mass. A share of 3 at d = (2, 0, 0) adds nothing about x and 3 * 4 = 12 about y and z.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) inertia[i][j] += share * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
        sum = sum + inertia;
    }
    btVector3 diagonal(sum[0][0], sum[1][1], sum[2][2]);
    if (totalVolume <= 0.0f) diagonal = btVector3(0.1f, 0.1f, 0.1f) * m;
    // Bullet reads a zero inertia as an axis that cannot turn, so every component is kept above
    // zero.
    diagonal.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    return diagonal;
}

}  // namespace

// Built in order of dependence: the dispatcher needs the configuration, and the world keeps
// pointers to all four. ShutdownAll takes them down in reverse.
Impl::Impl(PhysicsWorld& w) : owner(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
    // Every layer collides with every other until told otherwise.
    for (uint32_t& row : layerRows) row = ~0u;
    layerFilter.rows = layerRows;
    world->getPairCache()->setOverlapFilterCallback(&layerFilter);
    // Bounds are refreshed where objects move (teleports, write-back, collider poses) and by
    // Bullet for awake bodies; sleeping and static objects cost nothing per step.
    world->setForceUpdateAllAabbs(false);
}

Impl::~Impl() { ShutdownAll(); }

// Reached from Shutdown and from both destructors, so the flag makes later calls do nothing.
// Constraints leave the world before the bodies they refer to, and objects leave it before they
// are destroyed. Clearing each component's slot pointer keeps it from reaching a freed slot
// afterwards.
void Impl::ShutdownAll() {
    if (shutDown) return;
    shutDown = true;
    for (auto& js : joints) {
        if (js->constraint) world->RemoveJoint(*js->constraint);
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
    // The world goes before the solver, broadphase and dispatcher, which it uses by raw pointer.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

// ---- Registration ----

void Impl::AddBody(RigidBody& r) {
    // A second registration would leave two slots for one component.
    if (r.slot_) return;
    auto bs = std::make_unique<BodySlot>();
    bs->body = &r;
    bs->transform = &r.GetTransform();
    bs->serial = nextSerial++;
    bs->compound = std::make_unique<btCompoundShape>();
    // Mass and inertia here are provisional; RebuildBody sets the real ones once colliders are
    // attached. There is no motion state: poses are set on the body directly and read back in
    // WriteBack.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bs->compound.get(), btVector3(0.1f, 0.1f, 0.1f));
    bs->rb = std::make_unique<btRigidBody>(info);
    // Prepare and WriteBack get from Bullet's body array back to the slot through this pointer, so
    // the slot's address must stay fixed; it is held by unique_ptr for its whole life.
    bs->rb->setUserPointer(bs.get());
    bs->rb->setUserIndex(OWNER_BODY);
    // Keeps the world from overwriting the body's own gravity, which ApplyBodySettings sets to
    // zero for bodies that do not use it.
    bs->rb->setFlags(bs->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The component holds the velocities while it has no slot; RemoveBody stores them there.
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
    // Colliders at or below this object may now belong to this body instead of one further up.
    // FindAttachment skips bodies without a slot, but it runs at the next Prepare, when the slot
    // set above is in place.
    MarkSubtreeForAttachment(r.GetSceneObject());
}

// Goes on below nested bodies as well. That does no harm: the nearest body wins, so a collider
// that already has the right one stays there.
void Impl::MarkSubtreeForAttachment(const SceneObject& root) {
    for (const auto& c : root.Components())
        if (c->SystemRole() == Component::ROLE_COLLIDER)
            if (ColliderSlot* cs = static_cast<Collider*>(c.get())->slot_) {
                cs->attachDirty = true;
                Queue(*cs);
            }
    for (const auto& child : root.Children()) MarkSubtreeForAttachment(*child);
}

// Unhooks the slot from joints, the world, its colliders and the queues before the slot is
// destroyed.
void Impl::RemoveBody(RigidBody& r) {
    BodySlot* bs = r.slot_;
    if (!bs) return;
    // A constraint refers to the rigid body, so it is dropped first; the joint's slot itself stays
    // registered.
    for (auto& js : joints)
        if (js->a == bs || js->b == bs) DropJoint(*js);
    r.velocity_ = FromBt(bs->rb->getLinearVelocity());
    r.angularVelocity_ = FromBt(bs->rb->getAngularVelocity());
    RemoveBodyFromWorld(*bs);
    // The colliders stay registered without a body. The next Prepare looks for another body above
    // them, and those finding none get a static object of their own.
    for (ColliderSlot* cs : bs->colliders) {
        TriggerChanged(*cs);
        cs->body = nullptr;
        cs->childIndex = -1;
        cs->needsRebuild = true;
        cs->attachDirty = true;
        Queue(*cs);
    }
    // The queues hold raw pointers. The flags tell whether a search is needed at all.
    if (bs->queued) std::erase(dirtyBodies, bs);
    if (bs->movedByCode) std::erase(movedByCodeList, bs);
    if (bs->pendingQueued) std::erase(pendingBodies, bs);
    r.slot_ = nullptr;
    EraseSlot(bodies, bs);
}

// Queues the slot and no more; the next Prepare finds its body and builds its shape.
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
        // Nulled rather than erased: erasing would shift the later entries away from their
        // childIndex and from the compound's own order.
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

// Creates the slot without a constraint; Prepare calls RefreshJoint on every joint before each
// step.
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

// Zero, negative, infinite and NaN masses read as 1, with one warning per slot; a positive mass
// below 1e-6 is raised to that, so 1e-9 gives 1e-6.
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

// Takes the body out of the world, finds the new centre of mass, builds a compound around it and
// adds the body again. The collider shapes must already be built, as SyncCollider runs before
// SyncBody.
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
        // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3; the children then sit at
        // -3 and 1 in the compound.
        weighted += inBody[i].getOrigin() * vol;
        totalVolume += vol;
    }
    const Vec3 com = totalVolume > 0.0f ? FromBt(weighted / totalVolume) : Vec3(0.0f);
    const Vec3 shift = com - bs.com;
    bs.com = com;

    // Bullet takes a body's origin as its centre of mass, so child poses are given relative to
    // that point rather than to the object.
    const btTransform toComFrame(btQuaternion::getIdentity(), -ToBt(com));
    auto compound = std::make_unique<btCompoundShape>();
    bs.children.clear();
    for (size_t i = 0; i < bs.colliders.size(); ++i) {
        ColliderSlot& cs = *bs.colliders[i];
        cs.local = toComFrame * inBody[i];
        // A trigger keeps its local pose but is no child of the compound; -1 tells
        // UpdateColliderPose to leave the compound alone.
        cs.childIndex = -1;
        if (cs.trigger) continue;
        cs.childIndex = static_cast<int>(bs.children.size());
        compound->addChildShape(cs.local, cs.shape.get());
        bs.children.push_back(&cs);
    }
    // The body is pointed at the new compound before the assignment below frees the old one.
    bs.rb->setCollisionShape(compound.get());
    bs.compound = std::move(compound);
    ApplyBodyMaterial(bs);

    const Transform& t = bs.body->GetTransform();
    // The origin within the object may have changed, so the body is placed again; the object
    // itself stays where it is.
    TeleportBody(bs, t.Position(), t.Rotation());
    if (glm::length(shift) > 1e-7f) ShiftJointFrames(bs, shift);
    // Comes after the children are filled, since the inertia is computed from them, and before the
    // body joins the world, where its group depends on the kinematic flag set here.
    ApplyBodySettings(bs, true);
    AddBodyToWorld(bs);
    MarkSynced(bs);
    // The poses were just read from the transforms, so UpdateColliderPose has nothing left to do
    // for these colliders.
    for (ColliderSlot* cs : bs.colliders) MarkSynced(*cs);
    bs.needsRebuild = false;
}

// A Bullet body has one material for its whole compound: the first remaining child's counts. With
// frictions 0.2 and 0.9 in that order, every part gets 0.2; without children the defaults apply.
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

// Copies to Bullet the settings that differ from those last applied. RebuildBody forces nearly all
// of them; drag is not among them and is handled in ApplyPending.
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
            // The remaining settings can wait: SyncBody checks this flag right after the call, and
            // the rebuild applies them by force.
            bs.needsRebuild = true;
            return;
        }
    }
    const float m = BodyMass(bs);
    if (force || m != bs.mass) {
        bs.mass = m;
        if (bs.kinematic) {
            // Zero mass makes the body immovable to contacts and forces.
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            rb.setMassProps(m, CompoundInertia(bs, m));
        }
        // setMassProps changes the local inertia only; ApplyPending uses the world one, which is
        // derived here.
        rb.updateInertiaTensor();
    }
    if (force || r.Constraints() != bs.constraints) {
        bs.constraints = r.Constraints();
        const int c = r.Constraints();
        // A factor of 0 stops motion along that axis: FREEZE_POSITION_Y alone gives (1, 0, 1).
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
            // Forced, because the plain setter does not leave DISABLE_DEACTIVATION.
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
        // A sleeping body would otherwise ignore the new gravity and stay where it is.
        if (!force && !bs.kinematic) rb.activate(true);
    }
}

void Impl::AddBodyToWorld(BodySlot& bs) {
    btRigidBody& rb = *bs.rb;
    // Setting a mass of zero marks the body static in Bullet, and a static body would be missing
    // from the array that Prepare and WriteBack go through.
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

// Takes the object's pose and places the centre of mass: with com (0, 1, 0), an unrotated object
// at (5, 0, 0) puts the body at (5, 1, 0).
void Impl::TeleportBody(BodySlot& bs, const Vec3& objectPosition, const Quat& objectRotation) {
    const btTransform pose = Pose(objectPosition + objectRotation * bs.com, objectRotation);
    btRigidBody& rb = *bs.rb;
    rb.setWorldTransform(pose);
    // Without this a kinematic body would read the jump as velocity.
    rb.setInterpolationWorldTransform(pose);
    // WriteBack compares with this pose, so the placement alone does not count as simulated
    // motion.
    bs.lastPose = pose;
    world->Wake(rb);
    if (bs.inWorld) world->updateSingleAabb(&rb);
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
        // Undoes the offset TeleportBody adds, so a move that gives just a position or just a
        // rotation keeps the object's other half.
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
        // Drag is read every step, but the powers in DampingFor are computed again only after a
        // change of drag or step length.
        if (drag != bs.dampedDrag || angularDrag != bs.dampedAngularDrag || step != bs.dampedStep) {
            rb.setDamping(DampingFor(drag, step), DampingFor(angularDrag, step));
            bs.dampedDrag = drag;
            bs.dampedAngularDrag = angularDrag;
            bs.dampedStep = step;
        }
        PendingForces& p = bs.pending;
        if (p.any) {
            const float m = bs.mass;
            // Turns the queued amounts into one velocity change. With mass 2 and a step of 0.02, a
            // force of 100 adds 100 * 0.02 / 2 = 1 and an impulse of 4 adds 2.
            const Vec3 dv = p.velocityChange + p.acceleration * step + (p.impulse + p.force * step) / m;
            // The last two terms are multiplied by the mass, then pass through the inverse inertia
            // with the torques; the angular changes below skip the inertia.
            const Vec3 angular =
                p.torqueImpulse + p.torque * step + (p.velocityChangeTorque + p.accelerationTorque * step) * m;
            const Vec3 dw = p.angularVelocityChange + p.angularAcceleration * step +
                            FromBt(rb.getInvInertiaTensorWorld() * ToBt(angular));
            // The factors keep frozen axes at rest, since setting a velocity directly bypasses
            // them.
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(dv) * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(dw) * rb.getAngularFactor());
            rb.activate(true);
        }
    }
    // Forces on a kinematic body are discarded here, not saved for when it turns dynamic.
    if (bs.pending.any) bs.pending = PendingForces{};
    bs.preStepVelocity = FromBt(rb.getLinearVelocity());
}

// Bullet's results go to the transforms before triggers are placed and contacts detected, so both
// work with the new poses.
void Impl::Step(float step) {
    if (!(step > 0.0f)) return;
    world->Filter();
    // With no substeps Bullet advances by exactly this length and keeps no remainder of its own.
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
        // The body may have turned dynamic or left the world since it was listed.
        if (bs->inWorld && bs->kinematic) moved(bs);
    }
    movedByCodeList.clear();
    // Parents first, so each child converts its pose against its parent's new placement;
    // within a depth in registration order.
    // Depths stay far below 2^24 and serials below 2^40, so one key orders both.
    SortByKey(order, writeScratch, [](const WriteEntry& e) { return e.depth << 40 | e.serial; });
    for (const WriteEntry& entry : order) {
        BodySlot* bs = entry.body;
        const btTransform& w = bs->rb->getWorldTransform();
        const Quat rot = FromBt(w.getRotation());
        Transform& t = bs->body->GetTransform();
        // The inverse of TeleportBody's offset: from the centre of mass back to the object's
        // origin.
        t.SetSimulatedPose(FromBt(w.getOrigin()) - rot * bs->com, rot);
        bs->lastPose = w;
        // Bullet computed the bounds before integrating; queries and trigger tests need these.
        world->updateSingleAabb(bs->rb.get());
        // Writing the pose changes the transform's version. Recording it here keeps the next
        // Prepare from taking the simulation's own motion for a move by code and teleporting the
        // body.
        MarkSynced(*bs);
        for (ColliderSlot* cs : bs->colliders) MarkSynced(*cs);
    }
}
}  // namespace physics_detail
}  // namespace platform
