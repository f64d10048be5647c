#pragma once
// Internal to the physics module: the Bullet-side state behind PhysicsWorld. Each registered
// component has a slot; slots own the Bullet objects made for it. Only the module's .cpp
// files include this.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepWorld.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"

namespace platform {
class PhysicsWorld;
class Scene;
class SceneObject;
class Transform;
}  // namespace platform

namespace platform::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z())); }
inline btTransform Pose(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Collision filter groups: triggers pair with nothing in the broad phase (their contacts are
// tested explicitly), kinematic and static objects only with dynamic bodies.
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_STATIC = btBroadphaseProxy::StaticFilter;
constexpr int GROUP_KINEMATIC = btBroadphaseProxy::KinematicFilter;
constexpr int GROUP_TRIGGER = btBroadphaseProxy::SensorTrigger;
constexpr int MASK_DYNAMIC = GROUP_DYNAMIC | GROUP_STATIC | GROUP_KINEMATIC;
constexpr int MASK_OTHER = GROUP_DYNAMIC;

// A collision object's user index 2 holds its layer for the collision matrix; this marks
// "no layer": it collides with every layer.
constexpr int NO_LAYER = -1;

// The layer a collision object carries for the collision matrix.
inline int LayerOf(const SceneObject& o) {
    const int layer = o.Layer();
    return layer >= 0 && layer < 32 ? layer : NO_LAYER;
}

// Bullet's friction and restitution from a material, kept in the usable range.
inline void ApplyMaterial(btCollisionObject& o, const PhysicsMaterial& m) {
    const float friction = m.friction > 0.0f ? std::min(m.friction, 10.0f) : 0.0f;
    const float restitution = m.bounciness > 0.0f ? std::min(m.bounciness, 1.0f) : 0.0f;
    if (o.getFriction() != friction) o.setFriction(friction);
    if (o.getRestitution() != restitution) o.setRestitution(restitution);
}

// Puts a slot on a list once; `listed` says that it is there.
template <class Slot>
void ListOnce(bool& listed, std::vector<Slot*>& list, Slot& slot) {
    if (listed) return;
    listed = true;
    list.push_back(&slot);
}

// Sorts by a 64-bit key, each key unique, in linear time: keys are made of small counters
// (serials, depths), so a few byte-wide counting passes order them. Short lists go to
// std::sort; `scratch` keeps its capacity between calls.
template <class T, class Key>
void SortByKey(std::vector<T>& v, std::vector<T>& scratch, Key key) {
    if (v.size() < 256) {
        std::sort(v.begin(), v.end(), [&key](const T& a, const T& b) { return key(a) < key(b); });
        return;
    }
    uint64_t top = 0;
    bool sorted = true;
    for (size_t i = 0; i < v.size(); ++i) {
        const uint64_t k = key(v[i]);
        sorted = sorted && (i == 0 || key(v[i - 1]) < k);
        top = std::max(top, k);
    }
    if (sorted) return;
    scratch.resize(v.size());
    for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += 8) {
        std::array<size_t, 257> start{};
        for (const T& x : v) ++start[((key(x) >> shift) & 255u) + 1];
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        for (const T& x : v) scratch[start[(key(x) >> shift) & 255u]++] = x;
        v.swap(scratch);
    }
}

// Broad-phase pair filter: Bullet's group/mask test, then the layer collision matrix.
struct LayerFilter : btOverlapFilterCallback {
    const uint32_t* rows = nullptr;  // 32 rows of the matrix
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        return Allowed(static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2(),
                       static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2());
    }
    bool Allowed(int a, int b) const { return a < 0 || b < 0 || (rows[a] >> b & 1u) != 0; }
};

// What a btCollisionObject's user index says its user pointer is.
constexpr int OWNER_BODY = 1;
constexpr int OWNER_COLLIDER = 2;

struct BodySlot;

struct ColliderSlot {
    Collider* collider = nullptr;
    // Read by every sync, so kept together at the front.
    const Transform* transform = nullptr;  // the collider's, cached
    uint64_t syncedVersion = ~0ull;        // the transform's WorldVersion as placed
    bool moved = false;                    // under a transform that changed since the last sync
    bool queued = false;                   // on dirtyColliders
    bool edited = false;                   // a setting changed since the last step
    uint64_t serial = 0;
    BodySlot* body = nullptr;  // attachment; nullptr = static
    bool attachDirty = true;   // look for the body again: bodies came or went, or new slot
    uint64_t ancestry = 0;     // the parent chain the attachment was found on
    bool needsRebuild = true;
    bool loggedInvalid = false;
    bool listedTrigger = false;  // on triggerSlots as the lists were last built
    // As built:
    ColliderShape geometry;
    Vec3 scale{1.0f};
    bool trigger = false;
    ScaledShape dims;
    std::shared_ptr<btCollisionShape> shape;         // shared by every collider of the same dims
    btTransform local = btTransform::getIdentity();  // shape pose in the body's frame
    std::unique_ptr<btCollisionObject> object;       // static solids and every trigger
    int childIndex = -1;                             // in the body's compound
    int layer = NO_LAYER;                            // of the own object, as filtered
    PhysicsMaterial material;                        // as applied
    // A trigger's overlaps as the last test found them (the other side of each), kept while
    // neither it nor anything near it moved (DetectContacts).
    std::vector<ColliderSlot*> found;
    bool foundValid = false;
};

// Accumulated until the next step; see RigidBody::AddForce for the modes.
struct PendingForces {
    Vec3 force{0.0f}, impulse{0.0f}, acceleration{0.0f}, velocityChange{0.0f};
    Vec3 torque{0.0f}, torqueImpulse{0.0f}, angularAcceleration{0.0f}, angularVelocityChange{0.0f};
    // Turning from mass-independent forces at a point: (p − com) × value, scaled by the mass
    // at step time.
    Vec3 accelerationTorque{0.0f}, velocityChangeTorque{0.0f};
    bool any = false;
};

struct BodySlot {
    RigidBody* body = nullptr;
    // Read by every sync, so kept together at the front.
    const Transform* transform = nullptr;  // the body's, cached
    uint64_t syncedVersion = ~0ull;        // the transform's WorldVersion as placed
    bool moved = false;                    // under a transform that changed since the last sync
    bool queued = false;                   // on dirtyBodies
    bool edited = false;                   // a setting changed since the last step
    bool movedByCode = false;              // kinematic, moved by code in this step: on movedByCodeList
    bool pendingQueued = false;            // on pendingBodies
    bool stepListed = false;               // on stepBodies (scratch)
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderSlot*> colliders;  // attached, solid and trigger
    std::vector<ColliderSlot*> children;   // compound child index → collider (nullptr once gone)
    Vec3 com{0.0f};                        // centre of mass in the object's rotated frame, world units
    bool inWorld = false;
    bool needsRebuild = true;
    bool loggedMass = false;
    // As applied:
    float mass = 1.0f;
    bool kinematic = false;
    int constraints = 0;
    btVector3 gravity{0, 0, 0};
    // The fields as last read, so that an unchanged body is told apart with a few compares.
    float readMass = -1.0f;
    bool readUseGravity = false;
    bool canSleep = true;         // RigidBody::canSleep as applied
    float sleepThreshold = 0.1f;  // RigidBody::sleepThreshold as applied
    PhysicsMaterial material;     // of the first solid collider, as applied
    Vec3 readWorldGravity{0.0f};
    int layer = NO_LAYER;  // of the body's object, as filtered
    btTransform lastPose = btTransform::getIdentity();
    PendingForces pending;
    bool hasMovePosition = false, hasMoveRotation = false;
    Vec3 movePosition{0.0f};
    Quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 preStepVelocity{0.0f};
    // Drag, angular drag and step length the damping was last computed from (NaN: never).
    float dampedDrag = std::numeric_limits<float>::quiet_NaN();
    float dampedAngularDrag = std::numeric_limits<float>::quiet_NaN();
    float dampedStep = std::numeric_limits<float>::quiet_NaN();
};

struct JointSettings {
    RigidBody* own = nullptr;
    RigidBody* connected = nullptr;
    Vec3 anchor{0.0f}, axis{0.0f}, swingAxis{0.0f}, connectedAnchor{0.0f};
    bool autoConfigure = true;
    SoftJointLimit low, high, swing1, swing2;
    float breakForce = 0, breakTorque = 0;
    bool enableCollision = false;
    bool operator==(const JointSettings&) const = default;
};

struct JointSlot {
    CharacterJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    std::unique_ptr<btJointFeedback> feedback;
    BodySlot* a = nullptr;
    BodySlot* b = nullptr;
    JointSettings built;
    float twistMid = 0;  // radians
    float lowDeg = 0, highDeg = 0;
    bool inSolver = false;  // constraint added to Bullet's world
    bool broken = false;
    bool warned = false;
};

// One side of a contact as seen when it was detected.
struct ContactSide {
    Ref<Collider> collider;
    Ref<RigidBody> body;
    bool trigger = false;
};

struct PairRecord {
    ContactSide a, b;  // a has the lower serial
};

struct RawContact {
    Vec3 point{0.0f};
    Vec3 normalOnA{0.0f};  // from b towards a
    float separation = 0;
    float impulse = 0;
};

struct PhysicsEvent {
    enum Kind { TRIGGER_EXIT, TRIGGER_ENTER, COLLISION_ENTER };
    Kind kind = TRIGGER_ENTER;
    ContactSide a, b;
    // Its contact points: eventContacts[firstContact .. firstContact + contactCount).
    uint32_t firstContact = 0, contactCount = 0;
    Vec3 velocityA{0.0f}, velocityB{0.0f};
};

using PairKey = std::pair<uint64_t, uint64_t>;

struct Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<StepWorld> world;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool shutDown = false;
    uint32_t layerRows[32];
    LayerFilter layerFilter;
    bool filterChanged = false;  // objects already in the world must be filtered again
    PhysicsWorld::SyncCounters counters;

    // The scene the registered components live in; its changed-transform list says what moved.
    Scene* scene = nullptr;
    std::vector<Transform*> changedTransforms;  // scratch for the scene's list
    // The slots a sync has to look at: new ones, ones under a moved transform, ones whose
    // settings were edited or whose attachment or build is out of date. Everything else is as
    // built and costs a step nothing.
    std::vector<ColliderSlot*> dirtyColliders;
    std::vector<BodySlot*> dirtyBodies;
    std::vector<ColliderSlot*> colliderScratch;  // SortByKey's
    std::vector<BodySlot*> bodyScratch;          // SortByKey's
    void Queue(ColliderSlot& cs);
    void Queue(BodySlot& bs);
    // A setting changed: queued for the step, which reads it again (a query leaves it queued).
    void QueueEdited(ColliderSlot& cs);
    void QueueEdited(BodySlot& bs);
    // Kinematic bodies moved by code in this step, written back after it.
    std::vector<BodySlot*> movedByCodeList;
    std::vector<BodySlot*> stepBodies;  // scratch: the bodies a step applies forces and moves to
    // Bodies given a force or a move since the last step (others may be parked).
    std::vector<BodySlot*> pendingBodies;
    void QueuePending(BodySlot& bs);

    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<JointSlot>> joints;
    // Shapes a compound may still point at until its body is rebuilt.
    std::vector<std::shared_ptr<btCollisionShape>> retiredShapes;
    // Shapes by their scaled dimensions (kind, half extents, radius, half segment, axis), so
    // that identical colliders share one; entries whose shape is gone are swept now and then.
    std::map<std::array<float, 7>, std::weak_ptr<btCollisionShape>> shapeCache;
    size_t shapeCacheSwept = 0;  // its size after the last sweep
    std::shared_ptr<btCollisionShape> SharedShape(const ScaledShape& dims);
    size_t LiveShapes() const;
    uint64_t nextSerial = 1;
    // Derived lists, rebuilt when a trigger comes, goes, is rebuilt or changes body.
    bool listsDirty = true;
    // The lists need building again after a change to this slot.
    void TriggerChanged(const ColliderSlot& cs) { listsDirty = listsDirty || cs.trigger || cs.listedTrigger; }
    std::vector<ColliderSlot*> triggerSlots;  // triggers with their own object
    std::vector<ColliderSlot*> bodyTriggers;  // the triggers among them that ride a body
    // Scratch kept between syncs so that a step allocates nothing in the steady state.
    std::vector<ColliderSlot*> movedColliders;
    struct WriteEntry {
        uint64_t depth = 0, serial = 0;
        BodySlot* body = nullptr;
    };
    std::vector<WriteEntry> writeOrder;
    std::vector<WriteEntry> writeScratch;  // SortByKey's

    // Pairs touching after the last step, sorted by key. Vectors, reused, so that a step
    // allocates nothing once they have grown.
    std::vector<std::pair<PairKey, PairRecord>> triggerPairs;
    std::vector<std::pair<PairKey, PairRecord>> contactPairs;
    // Scratch of DetectContacts: this step's trigger pairs, and every solid contact point
    // tagged with its pair.
    std::vector<std::pair<PairKey, PairRecord>> nowTriggers;
    // This step's trigger overlaps as found, before they get records: the pair and its two
    // slots (a with the lower serial).
    struct TriggerHit {
        PairKey key;
        ColliderSlot* a = nullptr;
        ColliderSlot* b = nullptr;
    };
    std::vector<TriggerHit> nowHits;
    struct ContactPointRecord {
        PairKey key;
        uint32_t found = 0;  // position in the step's walk over the manifolds
        ColliderSlot* a = nullptr;
        ColliderSlot* b = nullptr;
        RawContact contact;
    };
    std::vector<ContactPointRecord> nowPoints;
    std::vector<std::pair<PairKey, PairRecord>> nextContactPairs;
    std::vector<PhysicsEvent> pending;
    std::vector<PhysicsEvent> dispatching;  // Dispatch's buffer, kept for its capacity
    std::vector<RawContact> eventContacts;  // the pending events' contact points
    std::vector<RawContact> dispatchingContacts;
    // Dispatch's scratch, reused so that delivering events allocates nothing once grown.
    std::vector<Ref<Component>> receiverComponents;
    Collision collisionForA, collisionForB;
    std::vector<const btCollisionObject*> queryCandidates;  // broad-phase scratch of the queries

    // Registration (PhysicsWorld forwards here).
    void AddBody(RigidBody& rb);
    void RemoveBody(RigidBody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);
    void ShutdownAll();

    // Bringing Bullet up to date (PhysicsSync.cpp; bodies, the step and the write-back in
    // PhysicsWorld.cpp, the trigger lists in PhysicsEvents.cpp).
    void Prepare(bool forStep, float step);
    // Takes the scene's changed transforms and marks the slots in their subtrees as moved.
    void TakeChanges();
    void MarkSubtreeMoved(const SceneObject& root);
    void NoteScene(const SceneObject& o);
    void SyncCollider(ColliderSlot& cs, bool forStep);
    void SyncBody(BodySlot& bs, bool forStep);
    void RefreshCollider(ColliderSlot& cs, uint64_t version);
    void BuildColliderShape(ColliderSlot& cs);
    void RemoveOwnObject(ColliderSlot& cs);
    void AddOwnObject(ColliderSlot& cs, const btTransform& pose);
    void RebuildBody(BodySlot& bs);
    // The body's surface: its first solid collider's material.
    void ApplyBodyMaterial(BodySlot& bs);
    void ApplyBodySettings(BodySlot& bs, bool force);
    void AddBodyToWorld(BodySlot& bs);
    void RemoveBodyFromWorld(BodySlot& bs);
    void TeleportBody(BodySlot& bs, const Vec3& objectPosition, const Quat& objectRotation);
    void UpdateColliderPose(ColliderSlot& cs);
    void PlaceTriggers();
    void RefreshLists();
    // The slot is placed as its transform says now; the next sync skips it unless it moves.
    void MarkSynced(BodySlot& bs);
    void MarkSynced(ColliderSlot& cs);
    void RefilterAll();
    void MarkSubtreeForAttachment(const SceneObject& root);
    void ApplyPending(BodySlot& bs, float step);
    void Step(float step);
    void WriteBack();
    btTransform ObjectPose(const SceneObject& o) const;
    btTransform ShapeWorldFromTransform(const ColliderSlot& cs) const;
    WorldShape ShapeOf(const ColliderSlot& cs) const;
    float BodyMass(const BodySlot& bs) const;
    BodySlot* FindAttachment(const Collider& c) const;

    // Joints (CharacterJoint.cpp).
    // The first enabled body on the joint's object. Read every step, so without building a list.
    static RigidBody* OwnBody(const CharacterJoint& j);
    void RefreshJoint(JointSlot& js, float step);
    void DropJoint(JointSlot& js);
    // Puts the built constraint into Bullet's world while one of its bodies is dynamic, and
    // takes it out while neither is.
    void PlaceJoint(JointSlot& js);
    void ShiftJointFrames(BodySlot& bs, const Vec3& delta);
    void CheckBrokenJoints();

    // Contacts and events (PhysicsEvents.cpp).
    void DetectContacts();
    void Dispatch();
    void ForgetPairs(uint64_t serial);
    ColliderSlot* SlotFor(const btCollisionObject* o, const btCollisionShape* shape, int childIndex) const;
};

}  // namespace platform::physics_detail
