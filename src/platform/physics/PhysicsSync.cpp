// Bringing Bullet up to date before a step or a query: the slots queued since the last sync
// (new, under a moved transform, edited, or out of date in attachment or build) are read again,
// collider shapes are built and shared, and colliders are placed where their transforms are.
#include <algorithm>
#include <array>
#include <memory>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform::physics_detail {

namespace {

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

}  // namespace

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
    const auto serial = [](const auto* slot) { return slot->serial; };
    SortByKey(dirtyColliders, colliderScratch, serial);
    for (ColliderSlot* cs : dirtyColliders) SyncCollider(*cs, forStep);
    SortByKey(dirtyBodies, bodyScratch, serial);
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
    if (teleports) SortByKey(stepBodies, bodyScratch, serial);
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

}  // namespace platform::physics_detail
