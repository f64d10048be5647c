#pragma once
// A ball-and-socket joint with twist and swing limits, linking the RigidBody on this object to
// `connectedBody` (or to a fixed point in the world when that is empty). The joint measures
// its angles from the pose the two bodies have when it is built: at the first physics step
// after it is enabled, and again whenever a setting changes. Removing the component removes
// the link. While neither linked body can move under the solver (each kinematic, or the world)
// the built constraint stays out of the solver, which would only skip it; it goes back in, as
// built, in the step in which one of them turns dynamic.
//
// Frames: twist about `axis` (joint X), swing 1 about `swingAxis` (joint Y), swing 2 about
// axis × swingAxis (joint Z), all in this object's local space. A positive twist turns this
// body about +axis relative to the connected body (right-hand rule on the coordinates).
#include <limits>

#include "platform/math/Math.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {

class FieldSink;
class PhysicsWorld;
namespace physics_detail {
struct JointSlot;
struct Impl;
}  // namespace physics_detail

struct SoftJointLimit {
    float limit = 0.0f;            // degrees
    float bounciness = 0.0f;       // 0..1; kept, not simulated
    float contactDistance = 0.0f;  // degrees inside the limit where it starts to act; 0 = hard
    bool operator==(const SoftJointLimit&) const = default;
    static void Fields(FieldSink& f);
};

class CharacterJoint : public Component {
public:
    Ref<RigidBody> connectedBody;
    Vec3 anchor{0.0f};  // local point on this body
    Vec3 axis{1.0f, 0.0f, 0.0f};
    // When set, connectedAnchor is recomputed at build time: the anchor's world point in the
    // connected body's local space (world space without a connected body).
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor{0.0f};
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};
    SoftJointLimit lowTwistLimit{-20.0f};
    SoftJointLimit highTwistLimit{70.0f};
    SoftJointLimit swing1Limit{40.0f};                           // ± degrees about swingAxis; 0 locks
    SoftJointLimit swing2Limit{0.0f};                            // ± degrees about the third axis; 0 locks
    float breakForce = std::numeric_limits<float>::infinity();   // N
    float breakTorque = std::numeric_limits<float>::infinity();  // N·m
    bool enableCollision = false;                                // collisions between the two linked bodies
    bool enablePreprocessing = true;                             // kept for content; the solver has no such stage

    // What the solver enforces right now, for inspection.
    struct State {
        bool linked = false;  // a constraint exists in the simulation
        bool solved = false;  // it is in the solver: one of the linked bodies is dynamic
        bool toWorld = false;
        float lowTwist = 0, highTwist = 0;  // degrees, relative to the build pose
        float swing1 = 0, swing2 = 0;       // degrees
        Vec3 worldAnchor{0.0f};             // on this body
        Vec3 connectedWorldAnchor{0.0f};    // on the connected body (or the world)
        Vec3 worldAxis{0.0f};
        Vec3 worldSwingAxis{0.0f};
    };
    State GetState() const;

    static void Fields(FieldSink& f);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Impl;
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointSlot* slot_ = nullptr;
};

}  // namespace platform
