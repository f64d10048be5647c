#include "platform/physics/CharacterJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

using namespace physics_detail;

void SoftJointLimit::Fields(FieldSink& f) {
    f("limit", &SoftJointLimit::limit);
    f("bounciness", &SoftJointLimit::bounciness);
    f("contactDistance", &SoftJointLimit::contactDistance);
}

void CharacterJoint::Fields(FieldSink& f) {
    f("connectedBody", &CharacterJoint::connectedBody);
    f("anchor", &CharacterJoint::anchor);
    f("axis", &CharacterJoint::axis);
    f("autoConfigureConnectedAnchor", &CharacterJoint::autoConfigureConnectedAnchor);
    f("connectedAnchor", &CharacterJoint::connectedAnchor);
    f("swingAxis", &CharacterJoint::swingAxis);
    f("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    f("highTwistLimit", &CharacterJoint::highTwistLimit);
    f("swing1Limit", &CharacterJoint::swing1Limit);
    f("swing2Limit", &CharacterJoint::swing2Limit);
    f("breakForce", &CharacterJoint::breakForce);
    f("breakTorque", &CharacterJoint::breakTorque);
    f("enableCollision", &CharacterJoint::enableCollision);
    f("enablePreprocessing", &CharacterJoint::enablePreprocessing);
}

// The world is remembered so that disabling or destroying removes the joint from the one it was
// added to, even if another is current by then. Without a current world the joint is not
// registered.
void CharacterJoint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        world_ = w;
        w->Add(*this);
    }
}

void CharacterJoint::OnDisable() {
    if (world_) world_->Remove(*this);
}

void CharacterJoint::OnDestroy() {
    if (world_) world_->Remove(*this);
}

CharacterJoint::State CharacterJoint::GetState() const {
    State s;
    if (!slot_ || !slot_->constraint) return s;
    const btConeTwistConstraint& c = *slot_->constraint;
    s.linked = true;
    s.solved = slot_->inSolver;
    s.toWorld = slot_->b == nullptr;
    s.lowTwist = slot_->lowDeg;
    s.highTwist = slot_->highDeg;
    s.swing1 = c.getSwingSpan2() * math::RAD2DEG;
    s.swing2 = c.getSwingSpan1() * math::RAD2DEG;
    // Undo the twist centring to report the joint's own axes.
    btTransform a = slot_->a->rb->getWorldTransform() * c.getFrameOffsetA();
    a.setBasis(a.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), slot_->twistMid)));
    const btTransform b =
        (slot_->b ? slot_->b->rb->getWorldTransform() : btTransform::getIdentity()) * c.getFrameOffsetB();
    s.worldAnchor = FromBt(a.getOrigin());
    s.connectedWorldAnchor = FromBt(b.getOrigin());
    s.worldAxis = FromBt(a.getBasis().getColumn(0));
    s.worldSwingAxis = FromBt(a.getBasis().getColumn(1));
    return s;
}

namespace physics_detail {

namespace {

// Solver softness from the limits' contact distances: the share of each limit where motion
// is free. No contact distance means a hard limit.
float Softness(const CharacterJoint& j) {
    // The tightest of the four limits decides, since one softness serves the whole constraint. A
    // limit of 40 with contact distance 10 gives 1 - 10/40 = 0.75; locked limits of 0 are skipped,
    // which also avoids dividing by zero.
    float s = 1.0f;
    for (const SoftJointLimit* l : {&j.lowTwistLimit, &j.highTwistLimit, &j.swing1Limit, &j.swing2Limit}) {
        const float limit = std::fabs(l->limit);
        if (limit > 0.0f && l->contactDistance > 0.0f) s = std::min(s, 1.0f - l->contactDistance / limit);
    }
    return std::clamp(s, 0.1f, 1.0f);
}

// Whether the solver can move either linked body (the world cannot be moved).
bool Moves(const BodySlot& a, const BodySlot* b) {
    return !a.rb->isStaticOrKinematicObject() || (b && !b->rb->isStaticOrKinematicObject());
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What the joint was built from; a change in any of it rebuilds the constraint.
JointSettings SettingsOf(const CharacterJoint& j, RigidBody* own, RigidBody* conn) {
    JointSettings s;
    s.own = own;
    s.connected = conn;
    s.anchor = j.anchor;
    s.axis = j.axis;
    s.swingAxis = j.swingAxis;
    s.autoConfigure = j.autoConfigureConnectedAnchor;
    // A recomputed connected anchor is an output, not a setting.
    s.connectedAnchor = j.autoConfigureConnectedAnchor ? Vec3(0.0f) : j.connectedAnchor;
    s.low = j.lowTwistLimit;
    s.high = j.highTwistLimit;
    s.swing1 = j.swing1Limit;
    s.swing2 = j.swing2Limit;
    s.breakForce = j.breakForce;
    s.breakTorque = j.breakTorque;
    s.enableCollision = j.enableCollision;
    return s;
}

// Joint basis in the object's frame: X = twist axis, Y = swing axis, Z = X × Y. `parallel` is
// set when the swing axis lies along the twist axis and a perpendicular one stands in.
Quat JointBasis(const Vec3& axis, const Vec3& swingAxis, bool& parallel) {
    Vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(1, 0, 0);
    Vec3 y = swingAxis - x * glm::dot(x, swingAxis);
    parallel = glm::length(y) < 1e-6f;
    if (parallel) y = glm::cross(x, std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    y = glm::normalize(y);
    const Vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

// Twist limits in degrees as built; the rest in radians, as Bullet takes them.
struct ConeLimits {
    float lowDeg = 0.0f, highDeg = 0.0f;
    float mid = 0.0f, twistSpan = 0.0f;
    float swing1 = 0.0f, swing2 = 0.0f;
    bool swapped = false;  // low was above high
};

ConeLimits ConeLimitsOf(const CharacterJoint& j) {
    ConeLimits l;
    float low = j.lowTwistLimit.limit, high = j.highTwistLimit.limit;
    l.swapped = low > high;
    if (l.swapped) std::swap(low, high);
    l.lowDeg = std::clamp(low, -177.0f, 177.0f);
    l.highDeg = std::clamp(high, -177.0f, 177.0f);
    l.mid = 0.5f * (l.lowDeg + l.highDeg) * math::DEG2RAD;
    l.twistSpan = 0.5f * (l.highDeg - l.lowDeg) * math::DEG2RAD;
    l.swing1 = std::min(std::fabs(j.swing1Limit.limit), 177.0f) * math::DEG2RAD;
    l.swing2 = std::min(std::fabs(j.swing2Limit.limit), 177.0f) * math::DEG2RAD;
    return l;
}

// Writes the connected anchor back when it is configured automatically.
std::unique_ptr<btConeTwistConstraint> MakeConeTwist(CharacterJoint& j, const BodySlot& a, const BodySlot* b,
                                                     const Vec3& anchorWorld, const Quat& jointRot, float mid) {
    // Frame A is turned back by the twist centre so that the build pose sits at `mid` inside
    // the symmetric span; turning A (not B) keeps the swing axes on the connected side.
    btTransform frameA = a.rb->getWorldTransform().inverse() * Pose(anchorWorld, jointRot);
    frameA.setBasis(frameA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -mid)));
    if (b) {
        const Transform& tb = j.connectedBody.Get()->GetTransform();
        Vec3 connectedWorld;
        if (j.autoConfigureConnectedAnchor) {
            connectedWorld = anchorWorld;
            j.connectedAnchor = tb.InverseTransformPoint(anchorWorld);
        } else {
            connectedWorld = tb.TransformPoint(j.connectedAnchor);
        }
        const btTransform frameB = b->rb->getWorldTransform().inverse() * Pose(connectedWorld, jointRot);
        return std::make_unique<btConeTwistConstraint>(*a.rb, *b->rb, frameA, frameB);
    }
    if (j.autoConfigureConnectedAnchor) j.connectedAnchor = anchorWorld;
    auto c = std::make_unique<btConeTwistConstraint>(*a.rb, frameA);
    c->setFrames(frameA, Pose(j.connectedAnchor, jointRot));
    return c;
}

}  // namespace

RigidBody* Impl::OwnBody(const CharacterJoint& j) {
    // A body in the world is enabled on an active object, which spares the walk up its parents.
    for (const auto& c : j.GetSceneObject().Components())
        if (c->SystemRole() == Component::ROLE_RIGID_BODY &&
            (static_cast<RigidBody*>(c.get())->slot_ || c->IsActiveAndEnabled()))
            return static_cast<RigidBody*>(c.get());
    return nullptr;
}

void Impl::RefreshJoint(JointSlot& js, float step) {
    CharacterJoint& j = *js.joint;
    if (js.broken) return;
    // Named only when something is logged: the path costs a string per joint and step.
    const auto where = [&j] { return "CharacterJoint on " + j.GetSceneObject().Path(); };
    RigidBody* own = OwnBody(j);
    if (!own || !own->slot_) {
        DropJoint(js);
        if (!js.warned) Log::Warning(where() + ": no enabled RigidBody on the object; the joint does nothing");
        js.warned = true;
        return;
    }
    RigidBody* conn = j.connectedBody.Get();
    if (conn == own) {
        DropJoint(js);
        if (!js.warned) Log::Warning(where() + ": connected to its own body; the joint does nothing");
        js.warned = true;
        return;
    }
    if (conn && !conn->slot_) {
        DropJoint(js);  // waits until the connected body is simulated
        return;
    }
    const JointSettings s = SettingsOf(j, own, conn);
    BodySlot* a = own->slot_;
    BodySlot* b = conn ? conn->slot_ : nullptr;
    if (js.constraint && js.a == a && js.b == b && js.built == s) {
        if (std::isfinite(j.breakForce))
            js.constraint->setBreakingImpulseThreshold(std::max(j.breakForce, 0.0f) * step);
        PlaceJoint(js);
        return;
    }
    DropJoint(js);
    if (!Finite(j.anchor) || !Finite(j.axis) || !Finite(j.swingAxis) || !Finite(j.connectedAnchor)) {
        if (!js.warned) Log::Warning(where() + ": anchor or axes are not finite; the joint does nothing");
        js.warned = true;
        return;
    }

    bool parallel = false;
    const Quat basis = JointBasis(j.axis, j.swingAxis, parallel);
    if (parallel) {
        if (!js.warned) Log::Warning(where() + ": swingAxis is parallel to axis; using a perpendicular one");
        js.warned = true;
    }

    const Transform& ta = j.GetTransform();
    const Vec3 anchorWorld = ta.TransformPoint(j.anchor);
    const Quat jointRot = glm::normalize(ta.Rotation() * basis);

    const ConeLimits limits = ConeLimitsOf(j);
    if (limits.swapped) {
        if (!js.warned) Log::Warning(where() + ": lowTwistLimit is above highTwistLimit; swapped");
        js.warned = true;
    }

    std::unique_ptr<btConeTwistConstraint> c = MakeConeTwist(j, *a, b, anchorWorld, jointRot, limits.mid);
    // Bullet: span 1 limits turning about frame Z, span 2 about frame Y.
    c->setLimit(limits.swing2, limits.swing1, limits.twistSpan, Softness(j), 0.3f, 1.0f);
    if (std::isfinite(j.breakForce)) c->setBreakingImpulseThreshold(std::max(j.breakForce, 0.0f) * step);
    if (std::isfinite(j.breakTorque)) {
        js.feedback = std::make_unique<btJointFeedback>();
        c->setJointFeedback(js.feedback.get());
    }
    js.inSolver = Moves(*a, b);
    world->AddJoint(*c, !j.enableCollision, js.inSolver);
    world->Wake(*a->rb);
    if (b) world->Wake(*b->rb);
    js.constraint = std::move(c);
    js.a = a;
    js.b = b;
    js.built = s;
    js.twistMid = limits.mid;
    js.lowDeg = limits.lowDeg;
    js.highDeg = limits.highDeg;
    js.warned = false;
}

void Impl::PlaceJoint(JointSlot& js) {
    const bool moves = Moves(*js.a, js.b);
    if (moves == js.inSolver) return;
    world->SetSolved(*js.constraint, moves);
    js.inSolver = moves;
}

void Impl::DropJoint(JointSlot& js) {
    if (js.constraint) {
        if (world) world->RemoveJoint(*js.constraint);
        // A sleeping body would not notice that it is free now.
        if (js.a && world) world->Wake(*js.a->rb);
        if (js.b && world) world->Wake(*js.b->rb);
    }
    js.constraint.reset();
    js.feedback.reset();
    js.inSolver = false;
    js.a = js.b = nullptr;
}

void Impl::ShiftJointFrames(BodySlot& bs, const Vec3& delta) {
    // The body frame sits at the centre of mass; when that moves, points fixed on the body get
    // new coordinates. The joints keep their build pose.
    for (auto& js : joints) {
        if (!js->constraint || (js->a != &bs && js->b != &bs)) continue;
        btTransform fa = js->constraint->getFrameOffsetA();
        btTransform fb = js->constraint->getFrameOffsetB();
        // If the centre moves by (0,1,0), an anchor at (0,3,0) becomes (0,2,0) and stays at the
        // same place on the body.
        if (js->a == &bs) fa.getOrigin() -= ToBt(delta);
        // For a joint to the world js->b is null, so its world-space frame is left alone.
        if (js->b == &bs) fb.getOrigin() -= ToBt(delta);
        js->constraint->setFrames(fa, fb);
    }
}

void Impl::CheckBrokenJoints() {
    for (auto& js : joints) {
        if (!js->inSolver) continue;
        const CharacterJoint& j = *js->joint;
        bool broke = !js->constraint->isEnabled();
        if (!broke && js->feedback) {
            const float torque =
                std::max(js->feedback->m_appliedTorqueBodyA.length(), js->feedback->m_appliedTorqueBodyB.length());
            broke = torque > j.breakTorque;
        }
        if (!broke) continue;
        Log::Info("CharacterJoint on " + j.GetSceneObject().Path() + " broke");
        DropJoint(*js);
        js->broken = true;
        if (Scene* scene = j.GetSceneObject().GetScene()) scene->Destroy(js->joint);
    }
}

}  // namespace physics_detail
}  // namespace platform
