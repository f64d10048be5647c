// Trigger and collision contacts: found after each step, compared with the previous step's,
// and delivered as exits, enters and collision enters in AfterSimulate.
#include <algorithm>
#include <functional>

#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform::physics_detail {

namespace {

ContactSide SideOf(const ColliderSlot& cs) {
    return ContactSide{Ref<Collider>(cs.collider), Ref<RigidBody>(cs.body ? cs.body->body : nullptr), cs.trigger};
}

// Whether a record made now for `cs` would be `side`.
bool IsSide(const ContactSide& side, const ColliderSlot& cs) {
    return side.trigger == cs.trigger && side.collider.Get() == cs.collider &&
           side.body.Get() == (cs.body ? cs.body->body : nullptr);
}

bool HasBody(const ColliderSlot& cs) { return cs.body != nullptr; }
bool HasDynamicBody(const ColliderSlot& cs) { return cs.body && !cs.body->kinematic; }

PairKey KeyOf(const ColliderSlot& x, const ColliderSlot& y) {
    return x.serial < y.serial ? PairKey{x.serial, y.serial} : PairKey{y.serial, x.serial};
}

// Ghost-style overlap test of one trigger against everything near it, on the real shapes.
struct TriggerProbe : btCollisionWorld::ContactResultCallback {
    TriggerProbe(Impl& impl, ColliderSlot& self, std::vector<Impl::TriggerHit>& out)
        : impl(impl), self(self), out(out) {}
    Impl& impl;
    ColliderSlot& self;
    std::vector<Impl::TriggerHit>& out;           // duplicates removed by the caller
    std::vector<ColliderSlot*>* found = nullptr;  // when set, the other side of each too

    // The trigger overlaps `os`.
    void Report(ColliderSlot& os) const {
        const bool selfIsA = self.serial < os.serial;
        out.push_back(Impl::TriggerHit{KeyOf(self, os), selfIsA ? &self : &os, selfIsA ? &os : &self});
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self.object.get() || !impl.layerFilter.Allowed(self.layer, other->getUserIndex2())) return false;
        // Pairs that addSingleResult would drop skip the narrow phase: static against static,
        // and the parts of one body.
        if (other->getUserIndex() == OWNER_COLLIDER)
            return self.body || static_cast<const ColliderSlot*>(other->getUserPointer())->body;
        if (other->getUserIndex() == OWNER_BODY)
            return static_cast<const BodySlot*>(other->getUserPointer()) != self.body;
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        const bool selfFirst = w0->getCollisionObject() == self.object.get();
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        ColliderSlot* os =
            impl.SlotFor(other->getCollisionObject(), other->getCollisionShape(), selfFirst ? index1 : index0);
        if (!os || os == &self || !os->collider) return 0;
        if (!HasBody(self) && !HasBody(*os)) return 0;     // static vs static: nothing
        if (self.body && self.body == os->body) return 0;  // parts of one body
        Report(*os);
        if (found) found->push_back(os);
        return 0;
    }
};

// Whether a trigger's overlaps are still the ones it last found. The broad phase keeps what set
// its bounds in the last two steps (moved, woke, came, or was rebuilt or refiltered) in its
// dynamic set and everything else in its fixed set. A trigger in the fixed set has not moved
// since its last test, which was made while it was still in the dynamic set; an object in the
// fixed set has not moved since it left the dynamic set, and a trigger near it was tested in
// that time. So when the trigger, and every object it last overlapped, is fixed and nothing in
// the dynamic set that it could pair with is near it, a new test would find what the last one
// did.
struct RecentNear : btDbvt::ICollide {
    explicit RecentNear(const TriggerProbe& probe) : probe(probe) {}
    const TriggerProbe& probe;
    bool found = false;
    void Process(const btDbvtNode* leaf) override {
        if (!found && probe.needsCollision(static_cast<btBroadphaseProxy*>(leaf->data))) found = true;
    }
};

bool StillFound(const ColliderSlot& trigger, const TriggerProbe& probe, btDbvtBroadphase& broadphase) {
    if (!trigger.foundValid) return false;
    const btDbvtProxy* proxy = FixedProxy(trigger.object.get());
    if (!proxy) return false;
    for (const ColliderSlot* other : trigger.found)
        if (!FixedProxy(other->object ? other->object.get() : other->body ? other->body->rb.get() : nullptr))
            return false;
    RecentNear near(probe);
    CollideRecent(broadphase, *proxy, near);
    return !near.found;
}

// At most two objects hear about one side of an event.
struct Receivers {
    Ref<SceneObject> objects[2];
    int count = 0;
};

Receivers ReceiversOf(const ContactSide& side, Collider& c, bool trigger) {
    Receivers out;
    RigidBody* body = side.body.Get();
    // A trigger's own object hears about it, and so does its body's; a solid collider reports
    // through its body's object when it has one.
    if (trigger && side.trigger) {
        out.objects[out.count++] = Ref<SceneObject>(&c.GetSceneObject());
        if (body && &body->GetSceneObject() != &c.GetSceneObject())
            out.objects[out.count++] = Ref<SceneObject>(&body->GetSceneObject());
    } else {
        out.objects[out.count++] = Ref<SceneObject>(body ? &body->GetSceneObject() : &c.GetSceneObject());
    }
    return out;
}

// Calls `call` on every component of the receivers, from a snapshot (a callback may add or
// remove components); `scratch` keeps its capacity between events.
template <class F>
void Deliver(const Receivers& to, std::vector<Ref<Component>>& scratch, F&& call) {
    for (int i = 0; i < to.count; ++i) {
        SceneObject* o = to.objects[i].Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        scratch.clear();
        for (const auto& c : o->Components())
            if (!c->Destroyed()) scratch.emplace_back(c.get());
        for (size_t k = 0; k < scratch.size(); ++k) {
            Component* c = scratch[k].Get();
            if (!c || !o->ActiveInHierarchy()) continue;
            call(*c);
        }
    }
}

void FillCollision(Collision& col, const PhysicsEvent& e, const std::vector<RawContact>& points, bool forA,
                   Collider& self, Collider& other) {
    const ContactSide& otherSide = forA ? e.b : e.a;
    col.collider = &other;
    col.rigidbody = otherSide.body.Get();
    col.transform = col.rigidbody ? &col.rigidbody->GetTransform() : &other.GetTransform();
    col.contacts.clear();
    col.normal = Vec3(0.0f);
    col.impulse = Vec3(0.0f);
    const float sign = forA ? 1.0f : -1.0f;
    for (uint32_t k = 0; k < e.contactCount; ++k) {
        const RawContact& rc = points[e.firstContact + k];
        col.contacts.push_back(ContactPoint{rc.point, rc.normalOnA * sign, rc.separation, &self, &other});
        col.impulse += rc.normalOnA * sign * rc.impulse;
    }
    if (!col.contacts.empty()) col.normal = col.contacts.front().normal;
    col.relativeVelocity = forA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
}

}  // namespace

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

void Impl::PlaceTriggers() {
    for (ColliderSlot* cs : bodyTriggers) {
        cs->object->setWorldTransform(cs->body->rb->getWorldTransform() * cs->local);
        world->updateSingleAabb(cs->object.get());
    }
}

ColliderSlot* Impl::SlotFor(const btCollisionObject* o, const btCollisionShape* shape, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == OWNER_COLLIDER) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() != OWNER_BODY) return nullptr;
    const auto* bs = static_cast<const BodySlot*>(o->getUserPointer());
    // Shapes are shared between colliders, so a body's part is told by its child index.
    (void)shape;
    if (childIndex >= 0 && childIndex < static_cast<int>(bs->children.size())) return bs->children[childIndex];
    if (bs->children.size() == 1) return bs->children.front();
    return nullptr;
}

namespace {
using PairList = std::vector<std::pair<PairKey, PairRecord>>;

bool Has(const PairList& sorted, const PairKey& key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const std::pair<PairKey, PairRecord>& e, const PairKey& k) { return e.first < k; });
    return it != sorted.end() && it->first == key;
}
}  // namespace

void Impl::ForgetPairs(uint64_t serial) {
    const auto names = [serial](const auto& e) { return e.first.first == serial || e.first.second == serial; };
    for (PairList* pairs : {&triggerPairs, &contactPairs}) std::erase_if(*pairs, names);
    RefreshLists();  // no slot removed since the lists were built is left in them
    for (ColliderSlot* cs : triggerSlots)
        std::erase_if(cs->found, [serial](const ColliderSlot* other) { return other->serial == serial; });
}

void Impl::DetectContacts() {
    nowHits.clear();
    RefreshLists();
    for (ColliderSlot* cs : triggerSlots) {
        TriggerProbe probe(*this, *cs, nowHits);
        if (StillFound(*cs, probe, *broadphase)) {
            for (ColliderSlot* other : cs->found) probe.Report(*other);
            continue;
        }
        cs->found.clear();
        probe.found = &cs->found;
        world->contactTest(cs->object.get(), probe);
        cs->foundValid = true;
    }
    // Every hit of a pair names the same two slots, so any one of them may stay. (No stable
    // sort: it allocates a buffer on every call.)
    const auto byKey = [](const TriggerHit& x, const TriggerHit& y) { return x.key < y.key; };
    std::sort(nowHits.begin(), nowHits.end(), byKey);
    nowHits.erase(std::unique(nowHits.begin(), nowHits.end(),
                              [](const TriggerHit& x, const TriggerHit& y) { return x.key == y.key; }),
                  nowHits.end());
    // A pair that goes on between the same sides keeps its record (a new one would hold the
    // same references); the others get new ones. The records taken over are of pairs that do
    // not exit, whose records nothing below reads.
    nowTriggers.clear();
    size_t last = 0;
    for (const TriggerHit& hit : nowHits) {
        while (last < triggerPairs.size() && triggerPairs[last].first < hit.key) ++last;
        if (last < triggerPairs.size() && triggerPairs[last].first == hit.key &&
            IsSide(triggerPairs[last].second.a, *hit.a) && IsSide(triggerPairs[last].second.b, *hit.b))
            nowTriggers.emplace_back(hit.key, std::move(triggerPairs[last].second));
        else
            nowTriggers.emplace_back(hit.key, PairRecord{SideOf(*hit.a), SideOf(*hit.b)});
    }

    nowPoints.clear();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* pm = dispatcher->getManifoldByIndexInternal(m);
        for (int k = 0; k < pm->getNumContacts(); ++k) {
            const btManifoldPoint& pt = pm->getContactPoint(k);
            if (pt.getDistance() > 0.0f) continue;
            ColliderSlot* c0 = SlotFor(pm->getBody0(), nullptr, pt.m_index0);
            ColliderSlot* c1 = SlotFor(pm->getBody1(), nullptr, pt.m_index1);
            if (!c0 || !c1 || !c0->collider || !c1->collider || c0 == c1) continue;
            if (c0->body && c0->body == c1->body) continue;
            if (!HasDynamicBody(*c0) && !HasDynamicBody(*c1)) continue;
            const bool zeroIsA = c0->serial < c1->serial;
            ColliderSlot& a = zeroIsA ? *c0 : *c1;
            ColliderSlot& b = zeroIsA ? *c1 : *c0;
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n = FromBt(pt.m_normalWorldOnB) * (zeroIsA ? 1.0f : -1.0f);
            nowPoints.push_back(
                ContactPointRecord{KeyOf(a, b), static_cast<uint32_t>(nowPoints.size()), &a, &b,
                                   RawContact{FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), n,
                                              pt.getDistance(), pt.getAppliedImpulse()}});
        }
    }
    // Grouped by pair; a pair's points stay in the order found.
    std::sort(nowPoints.begin(), nowPoints.end(), [](const ContactPointRecord& x, const ContactPointRecord& y) {
        return x.key != y.key ? x.key < y.key : x.found < y.found;
    });

    // Exits first, so that leaving one zone and entering the next in the same step reads in
    // that order.
    for (const auto& [key, rec] : triggerPairs)
        if (!Has(nowTriggers, key))
            pending.push_back(PhysicsEvent{PhysicsEvent::TRIGGER_EXIT, rec.a, rec.b, 0, 0, {}, {}});
    for (const auto& [key, rec] : nowTriggers)
        if (!Has(triggerPairs, key))
            pending.push_back(PhysicsEvent{PhysicsEvent::TRIGGER_ENTER, rec.a, rec.b, 0, 0, {}, {}});
    nextContactPairs.clear();
    for (size_t i = 0; i < nowPoints.size();) {
        size_t end = i + 1;
        while (end < nowPoints.size() && nowPoints[end].key == nowPoints[i].key) ++end;
        const ContactPointRecord& first = nowPoints[i];
        PairRecord record{SideOf(*first.a), SideOf(*first.b)};
        if (!Has(contactPairs, first.key)) {
            PhysicsEvent e{PhysicsEvent::COLLISION_ENTER, record.a, record.b, 0, 0, {}, {}};
            e.firstContact = static_cast<uint32_t>(eventContacts.size());
            e.contactCount = static_cast<uint32_t>(end - i);
            for (size_t k = i; k < end; ++k) eventContacts.push_back(nowPoints[k].contact);
            if (first.a->body) e.velocityA = first.a->body->preStepVelocity;
            if (first.b->body) e.velocityB = first.b->body->preStepVelocity;
            pending.push_back(std::move(e));
        }
        nextContactPairs.emplace_back(first.key, std::move(record));
        i = end;
    }
    triggerPairs.swap(nowTriggers);
    contactPairs.swap(nextContactPairs);
}

void Impl::Dispatch() {
    // The buffers trade places, so that all of them keep their capacity.
    std::vector<PhysicsEvent> events = std::move(dispatching);
    events.clear();
    events.swap(pending);
    std::vector<RawContact> points = std::move(dispatchingContacts);
    points.clear();
    points.swap(eventContacts);
    for (const PhysicsEvent& e : events) {
        Collider* a = e.a.collider.Get();
        Collider* b = e.b.collider.Get();
        if (!a || !b) continue;
        const Ref<Collider> ra(a), rb(b);
        switch (e.kind) {
            case PhysicsEvent::TRIGGER_ENTER:
            case PhysicsEvent::TRIGGER_EXIT: {
                const bool enter = e.kind == PhysicsEvent::TRIGGER_ENTER;
                auto send = [enter](const Ref<Collider>& other) {
                    return [enter, &other](Component& c) {
                        if (Collider* o = other.Get()) enter ? c.OnTriggerEnter(*o) : c.OnTriggerExit(*o);
                    };
                };
                const Receivers toA = ReceiversOf(e.a, *a, true);
                const Receivers toB = ReceiversOf(e.b, *b, true);
                Deliver(toA, receiverComponents, send(rb));
                Deliver(toB, receiverComponents, send(ra));
                break;
            }
            case PhysicsEvent::COLLISION_ENTER: {
                const Receivers toA = ReceiversOf(e.a, *a, false);
                const Receivers toB = ReceiversOf(e.b, *b, false);
                Collision& forA = collisionForA;
                Collision& forB = collisionForB;
                FillCollision(forA, e, points, true, *a, *b);
                FillCollision(forB, e, points, false, *b, *a);
                Deliver(toA, receiverComponents, [&](Component& c) {
                    if (ra && rb) c.OnCollisionEnter(forA);
                });
                Deliver(toB, receiverComponents, [&](Component& c) {
                    if (ra && rb) c.OnCollisionEnter(forB);
                });
                break;
            }
        }
    }
    events.clear();
    dispatching = std::move(events);
    points.clear();
    dispatchingContacts = std::move(points);
}

}  // namespace platform::physics_detail
