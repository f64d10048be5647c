/*
 * Answers scene queries and forwards gravity and layer settings to the current PhysicsWorld. A ray
 * or sphere query checks its arguments, syncs the world, then lets Bullet's broad phase gather
 * objects whose bounds may match. Each object is unfolded into its collider slots, which are
 * filtered by layer and trigger flag and tested against their exact shapes. Both queries collect
 * into one scratch vector owned by the world's Impl, so they must not overlap.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

using namespace physics_detail;

namespace {

// Rays longer than this are cut here; the broad phase needs a finite end.
constexpr float kLongestRay = 1e6f;

// Serves both queries, since Bullet's ray callback type derives from the box-test one.
// Constructing a second one on the same scratch would empty the first one's results.
struct Candidates : btBroadphaseRayCallback {
    // The world's scratch, so that a query allocates nothing once it has grown.
    explicit Candidates(std::vector<const btCollisionObject*>& scratch) : found(scratch) { found.clear(); }
    std::vector<const btCollisionObject*>& found;
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Every live collider behind a broad-phase object: a body's solid children, or the
// collider that owns the object.
template <class F>
void ForEachCollider(const btCollisionObject* o, F&& visit) {
    // A body's triggers are not met here: they have their own collision objects and arrive through
    // the OWNER_COLLIDER branch.
    if (o->getUserIndex() == OWNER_BODY) {
        for (ColliderSlot* cs : static_cast<const BodySlot*>(o->getUserPointer())->children)
            if (cs && cs->collider) visit(*cs);
    } else if (o->getUserIndex() == OWNER_COLLIDER) {
        auto* cs = static_cast<ColliderSlot*>(o->getUserPointer());
        if (cs->collider) visit(*cs);
    }
}

bool Selected(const ColliderSlot& cs, uint32_t layerMask, bool hitTriggers) {
    if (cs.trigger && !hitTriggers) return false;
    // The range test comes before the shift, because shifting a 32-bit value by a negative count
    // or by 32 and more is undefined. Layer 3, for example, needs bit value 8 in the mask.
    const int layer = cs.collider->GetSceneObject().Layer();
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    Impl* impl = w && !w->impl_->shutDown ? w->impl_.get() : nullptr;
    if (!impl) return false;
    // Only NaN is refused for maxDistance; infinity is its default and is cut to kLongestRay
    // below.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Warning("Physics.Raycast: origin, direction or distance is not finite; no hit");
        return false;
    }
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0.0f)) return false;
    const Vec3 d = direction / len;
    const float reach = std::min(maxDistance, kLongestRay);
    // Must come before the broad-phase walk, which reads the bounds that the sync updates.
    // Rejected arguments return earlier and cost no sync.
    w->Sync();

    Candidates cb(impl->queryCandidates);
    for (int i = 0; i < 3; ++i) {
        // Bullet's ray walk reads these fields but does not fill them itself. Direction (0, 0, -2)
        // becomes d = (0, 0, -1), giving a large positive inverse for x and y, -1 for z, and signs
        // 0, 0, 1.
        cb.m_rayDirectionInverse[i] = d[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = reach;
    impl->broadphase->rayTest(ToBt(origin), ToBt(origin + d * reach), cb);

    // Shrinks with each accepted hit and is handed to RayEntry as the limit. The loop has no
    // farther-than-best check of its own, so it relies on RayEntry refusing such hits.
    float best = reach;
    const ColliderSlot* bestSlot = nullptr;
    Vec3 bestNormal(0.0f);
    for (const btCollisionObject* o : cb.found) {
        ForEachCollider(o, [&](const ColliderSlot& cs) {
            if (!Selected(cs, layerMask, hitTriggers)) return;
            const WorldShape s = impl->ShapeOf(cs);
            // The query's own rule: a collider around the origin is not in the way.
            if (Contains(s, origin)) return;
            float t;
            Vec3 n;
            if (!RayEntry(s, origin, d, best, t, n)) return;
            // With serials 7 and 4 both at distance 5, 4 wins whichever is visited first.
            if (bestSlot && t == best && cs.serial > bestSlot->serial) return;  // ties: stable
            best = t;
            bestSlot = &cs;
            bestNormal = n;
        });
    }
    // On every false return, the caller's hit keeps its previous contents.
    if (!bestSlot) return false;
    hit.point = origin + d * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = bestSlot->collider;
    hit.rigidbody = bestSlot->body ? bestSlot->body->body : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &hit.collider->GetTransform();
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask, bool hitTriggers) {
    std::vector<Collider*> out;
    PhysicsWorld* w = PhysicsWorld::Current();
    Impl* impl = w && !w->impl_->shutDown ? w->impl_.get() : nullptr;
    if (!impl) return out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("Physics.OverlapSphere: centre or radius is not usable; nothing found");
        return out;
    }
    w->Sync();
    Candidates cb(impl->queryCandidates);
    // The box also covers corners outside the sphere, hence the distance test below. With radius
    // 1, a closest point offset by (0.9, 0.9, 0) is in the box but about 1.27 away, so it is
    // dropped.
    impl->broadphase->aabbTest(ToBt(center - Vec3(radius)), ToBt(center + Vec3(radius)), cb);
    std::vector<const ColliderSlot*> hits;
    for (const btCollisionObject* o : cb.found) {
        ForEachCollider(o, [&](const ColliderSlot& cs) {
            if (!Selected(cs, layerMask, hitTriggers)) return;
            const WorldShape s = impl->ShapeOf(cs);
            if (glm::length(ClosestPoint(s, center) - center) <= radius) hits.push_back(&cs);
        });
    }
    // Registration order, so that a scene gives the same list every run.
    std::sort(hits.begin(), hits.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
    for (const ColliderSlot* cs : hits) out.push_back(cs->collider);
    return out;
}

Vec3 Physics::Gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world, this matches the gravity a new Impl starts with.
    return w ? w->Gravity() : Vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vec3& g) {
    // With no current world the value is dropped, not kept for a later one.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The matrix stores which layers do collide, so the flag is inverted here and again when read
    // back.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetLayersCollide(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world, no pair counts as ignored.
    return w && !w->LayersCollide(layerA, layerB);
}

}  // namespace platform
