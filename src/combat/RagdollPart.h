#pragma once
// One ragdoll bone: its body, its collider and the settings of its character joint, captured
// once so the joint can be removed while the character is alive and rebuilt when it falls.
#include <limits>

#include "platform/math/Math.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/scene/Object.h"

namespace platform {
class Collider;
class FieldSink;
class RigidBody;
}  // namespace platform

class RagdollPart {
public:
    static void Fields(platform::FieldSink& f);

    void SetPart(platform::RigidBody* _rb);
    void SetActive(bool isActive);

    platform::RigidBody* Body() const { return rb.Get(); }
    platform::Collider* Col() const { return col.Get(); }
    bool UsesJoint() const { return useCJ; }

private:
    platform::Ref<platform::RigidBody> rb;
    platform::Ref<platform::Collider> col;
    platform::Ref<platform::RigidBody> ConnectedBody;
    platform::Vec3 Anchor{0.0f};
    platform::Vec3 Axis{1.0f, 0.0f, 0.0f};
    bool AutoConfigureConnectedAnchor = true;
    platform::Vec3 ConnectedAnchor{0.0f};
    platform::Vec3 SwingAxis{0.0f, 1.0f, 0.0f};
    platform::SoftJointLimit LowTwistLimit{};
    platform::SoftJointLimit HighTwistLimit{};
    platform::SoftJointLimit Swing1Limit{};
    platform::SoftJointLimit Swing2Limit{};
    float BreakForce = std::numeric_limits<float>::infinity();
    float BreakTorque = std::numeric_limits<float>::infinity();
    bool EnableCollision = false;
    bool useCJ = false;
    // The joint this part added, so a second switch-on does not link the bone twice.
    platform::Ref<platform::CharacterJoint> joint_;
};
