#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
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
    impl_->gravity = g;
    if (impl_->world) impl_->world->setGravity(ToBt(g));
}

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

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

}  // namespace

Impl::Impl(PhysicsWorld& w) : owner(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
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
    bs->serial = nextSerial++;
    bs->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bs->compound.get(), btVector3(0.1f, 0.1f, 0.1f));
    bs->rb = std::make_unique<btRigidBody>(info);
    bs->rb->setUserPointer(bs.get());
    bs->rb->setUserIndex(OWNER_BODY);
    bs->rb->setFlags(bs->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bs->rb->setSleepingThresholds(0.1f, 0.1f);
    bs->rb->setLinearVelocity(ToBt(r.velocity_));
    bs->rb->setAngularVelocity(ToBt(r.angularVelocity_));
    bs->kinematic = r.isKinematic;
    // Placed at once, so that the body reads right before its first step.
    const Transform& t = r.GetTransform();
    TeleportBody(*bs, t.Position(), t.Rotation());
    r.slot_ = bs.get();
    bodies.push_back(std::move(bs));
    ++bodyEpoch;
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
        cs->body = nullptr;
        cs->childIndex = -1;
        cs->needsRebuild = true;
    }
    r.slot_ = nullptr;
    EraseSlot(bodies, bs);
    ++bodyEpoch;
}

void Impl::AddCollider(Collider& c) {
    if (c.slot_) return;
    auto cs = std::make_unique<ColliderSlot>();
    cs->collider = &c;
    cs->serial = nextSerial++;
    c.slot_ = cs.get();
    colliders.push_back(std::move(cs));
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
    }
    if (cs->shape) {
        // The body's compound may still hold the shape until the body is rebuilt.
        cs->shape->setUserPointer(nullptr);
        retiredShapes.push_back(std::move(cs->shape));
    }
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

void Impl::Prepare(bool forStep, float step) {
    for (auto& cs : colliders) RefreshCollider(*cs);
    for (auto& bs : bodies) {
        ApplyBodySettings(*bs, false);
        if (bs->needsRebuild) {
            RebuildBody(*bs);
            continue;
        }
        const Transform& t = bs->body->GetTransform();
        const uint64_t v = t.WorldVersion();
        if (v != bs->syncedVersion) {
            TeleportBody(*bs, t.Position(), t.Rotation());
            bs->syncedVersion = v;
        }
    }
    for (auto& cs : colliders) UpdateColliderPose(*cs);
    PlaceTriggers();
    retiredShapes.clear();
    if (!forStep) return;
    for (size_t i = 0; i < joints.size(); ++i) RefreshJoint(*joints[i], step);
    for (auto& bs : bodies) ApplyPending(*bs, step);
}

BodySlot* Impl::FindAttachment(const Collider& c) const {
    for (const SceneObject* o = &c.GetSceneObject(); o; o = o->Parent())
        for (RigidBody* r : o->GetComponents<RigidBody>())
            if (r->slot_) return r->slot_;
    return nullptr;
}

void Impl::RefreshCollider(ColliderSlot& cs) {
    Collider& c = *cs.collider;
    const Transform& t = c.GetTransform();
    const bool moved = t.WorldVersion() != cs.syncedVersion;
    if (moved || cs.attachEpoch != bodyEpoch) {
        cs.attachEpoch = bodyEpoch;
        BodySlot* want = FindAttachment(c);
        if (want != cs.body) {
            if (BodySlot* old = cs.body) {
                old->colliders.erase(std::remove(old->colliders.begin(), old->colliders.end(), &cs),
                                     old->colliders.end());
                for (ColliderSlot*& child : old->children)
                    if (child == &cs) child = nullptr;
                old->needsRebuild = true;
            }
            cs.body = want;
            cs.childIndex = -1;
            if (want) {
                want->colliders.push_back(&cs);
                want->needsRebuild = true;
            }
            cs.needsRebuild = true;
        }
    }
    const Vec3 scale = moved ? t.LossyScale() : cs.scale;
    const ColliderShape wanted = c.Shape();
    if (wanted != cs.geometry || scale != cs.scale || c.isTrigger != cs.trigger) cs.needsRebuild = true;
    if (!cs.needsRebuild) return;
    cs.geometry = wanted;
    cs.scale = scale;
    cs.trigger = c.isTrigger;
    BuildColliderShape(cs);
    if (cs.body) cs.body->needsRebuild = true;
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
    if (cs.shape) {
        cs.shape->setUserPointer(nullptr);
        retiredShapes.push_back(std::move(cs.shape));
    }
    cs.shape.reset(MakeShape(cs.dims));
    cs.shape->setUserPointer(&cs);
    cs.needsRebuild = false;
    if (!cs.body || cs.trigger) AddOwnObject(cs, ShapeWorldFromTransform(cs));
}

void Impl::AddOwnObject(ColliderSlot& cs, const btTransform& pose) {
    cs.object = std::make_unique<btCollisionObject>();
    cs.object->setCollisionShape(cs.shape.get());
    cs.object->setWorldTransform(pose);
    cs.object->setUserPointer(&cs);
    cs.object->setUserIndex(OWNER_COLLIDER);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cs.object->setCollisionFlags(flags);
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
    const float m = bs.body->mass;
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

    const Transform& t = bs.body->GetTransform();
    TeleportBody(bs, t.Position(), t.Rotation());
    if (glm::length(shift) > 1e-7f) ShiftJointFrames(bs, shift);
    ApplyBodySettings(bs, true);
    AddBodyToWorld(bs);
    bs.syncedVersion = t.WorldVersion();
    for (ColliderSlot* cs : bs.colliders) cs->syncedVersion = cs->collider->GetTransform().WorldVersion();
    bs.needsRebuild = false;
}

void Impl::ApplyBodySettings(BodySlot& bs, bool force) {
    RigidBody& r = *bs.body;
    btRigidBody& rb = *bs.rb;
    if (r.isKinematic != bs.kinematic) {
        bs.kinematic = r.isKinematic;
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
    if (force || r.constraints != bs.constraints) {
        bs.constraints = r.constraints;
        const int c = r.constraints;
        rb.setLinearFactor(btVector3(c & RigidbodyConstraints::FREEZE_POSITION_X ? 0 : 1,
                                     c & RigidbodyConstraints::FREEZE_POSITION_Y ? 0 : 1,
                                     c & RigidbodyConstraints::FREEZE_POSITION_Z ? 0 : 1));
        rb.setAngularFactor(btVector3(c & RigidbodyConstraints::FREEZE_ROTATION_X ? 0 : 1,
                                      c & RigidbodyConstraints::FREEZE_ROTATION_Y ? 0 : 1,
                                      c & RigidbodyConstraints::FREEZE_ROTATION_Z ? 0 : 1));
    }
    const btVector3 g = r.useGravity && !bs.kinematic ? ToBt(gravity) : btVector3(0, 0, 0);
    if (force || g != bs.gravity) {
        bs.gravity = g;
        rb.setGravity(g);
        if (!force && !bs.kinematic) rb.activate(true);
    }
}

void Impl::AddBodyToWorld(BodySlot& bs) {
    btRigidBody& rb = *bs.rb;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (bs.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    rb.setCollisionFlags(flags);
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
    if (!bs.kinematic) rb.activate(true);
    if (bs.inWorld) world->updateSingleAabb(&rb);
}

void Impl::UpdateColliderPose(ColliderSlot& cs) {
    const uint64_t v = cs.collider->GetTransform().WorldVersion();
    if (v == cs.syncedVersion) return;
    cs.syncedVersion = v;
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
    for (auto& cs : colliders) {
        if (!cs->trigger || !cs->body || !cs->object) continue;
        cs->object->setWorldTransform(cs->body->rb->getWorldTransform() * cs->local);
        world->updateSingleAabb(cs->object.get());
    }
}

void Impl::ApplyPending(BodySlot& bs, float step) {
    btRigidBody& rb = *bs.rb;
    if (bs.hasMovePosition || bs.hasMoveRotation) {
        const btTransform& cur = rb.getWorldTransform();
        const Quat curRot = FromBt(cur.getRotation());
        const Vec3 curPos = FromBt(cur.getOrigin()) - curRot * bs.com;
        const Vec3 pos = bs.hasMovePosition ? bs.movePosition : curPos;
        const Quat rot = bs.hasMoveRotation ? glm::normalize(bs.moveRotation) : curRot;
        if (bs.kinematic) {
            // Only the world transform: Bullet turns the move into velocity for the step.
            rb.setWorldTransform(Pose(pos + rot * bs.com, rot));
        } else {
            TeleportBody(bs, pos, rot);
        }
        bs.movedByCode = true;
        bs.hasMovePosition = bs.hasMoveRotation = false;
    }
    if (!bs.kinematic) {
        rb.setDamping(DampingFor(bs.body->drag, step), DampingFor(bs.body->angularDrag, step));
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
    bs.pending = PendingForces{};
    bs.preStepVelocity = FromBt(rb.getLinearVelocity());
}

void Impl::Step(float step) {
    if (!(step > 0.0f)) return;
    world->stepSimulation(step, 0);
    WriteBack();
    CheckBrokenJoints();
    PlaceTriggers();
    world->updateAabbs();
    DetectContacts();
}

void Impl::WriteBack() {
    std::vector<std::pair<int, BodySlot*>> order;
    for (auto& bs : bodies) {
        if (!bs->inWorld || (bs->kinematic && !bs->movedByCode)) continue;
        order.emplace_back(Depth(bs->body->GetSceneObject()), bs.get());
    }
    // Parents first, so each child converts its pose against its parent's new placement.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, bs] : order) {
        bs->movedByCode = false;
        const btTransform& w = bs->rb->getWorldTransform();
        if (w == bs->lastPose) continue;
        const Quat rot = FromBt(w.getRotation());
        Transform& t = bs->body->GetTransform();
        t.SetPositionAndRotation(FromBt(w.getOrigin()) - rot * bs->com, rot);
        bs->lastPose = w;
        bs->syncedVersion = t.WorldVersion();
        for (ColliderSlot* cs : bs->colliders) cs->syncedVersion = cs->collider->GetTransform().WorldVersion();
    }
}

}  // namespace physics_detail
}  // namespace platform
