/*
 * Switches one bone between following the animation and falling as a physics body. SetPart copies
 * the joint's settings, then SetActive(false) destroys the joint and SetActive(true) builds a new
 * one from the copy. SetPart must therefore run while the original joint still exists.
 */
#include "combat/RagdollPart.h"

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

void RagdollPart::Fields(FieldSink& f) {
    f("rb", &RagdollPart::rb);
    f("col", &RagdollPart::col);
    f("ConnectedBody", &RagdollPart::ConnectedBody);
    f("Anchor", &RagdollPart::Anchor);
    f("Axis", &RagdollPart::Axis);
    f("AutoConfigureConnectedAnchor", &RagdollPart::AutoConfigureConnectedAnchor);
    f("ConnectedAnchor", &RagdollPart::ConnectedAnchor);
    f("SwingAxis", &RagdollPart::SwingAxis);
    f("LowTwistLimit", &RagdollPart::LowTwistLimit);
    f("HighTwistLimit", &RagdollPart::HighTwistLimit);
    f("Swing1Limit", &RagdollPart::Swing1Limit);
    f("Swing2Limit", &RagdollPart::Swing2Limit);
    f("BreakForce", &RagdollPart::BreakForce);
    f("BreakTorque", &RagdollPart::BreakTorque);
    f("EnableCollision", &RagdollPart::EnableCollision);
    f("useCJ", &RagdollPart::useCJ);
}

// A body without a joint is still a valid part: useCJ stays as it was and SetActive switches just
// its collider and gravity. A null body leaves both references empty, which makes SetActive do
// nothing.
void RagdollPart::SetPart(RigidBody* _rb) {
    rb = Ref<RigidBody>(_rb);
    col = Ref<Collider>(_rb ? _rb->GetComponent<Collider>() : nullptr);
    CharacterJoint* cj = _rb ? _rb->GetComponent<CharacterJoint>() : nullptr;
    if (!cj) return;
    useCJ = true;
    ConnectedBody = cj->connectedBody;
    Anchor = cj->anchor;
    Axis = cj->axis;
    AutoConfigureConnectedAnchor = cj->autoConfigureConnectedAnchor;
    ConnectedAnchor = cj->connectedAnchor;
    SwingAxis = cj->swingAxis;
    LowTwistLimit = cj->lowTwistLimit;
    HighTwistLimit = cj->highTwistLimit;
    Swing1Limit = cj->swing1Limit;
    Swing2Limit = cj->swing2Limit;
    BreakForce = cj->breakForce;
    BreakTorque = cj->breakTorque;
    EnableCollision = cj->enableCollision;
}

// Needs both body and collider; if either is gone, the joint is left alone too.
void RagdollPart::SetActive(bool isActive) {
    RigidBody* body = rb.Get();
    Collider* c = col.Get();
    if (!body || !c) return;
    SceneObject& bone = body->GetSceneObject();
    if (!isActive) {
        // Destruction is deferred to the end of the frame; a joint already on its way out is
        // asked again harmlessly, and one re-added earlier this frame goes too.
        for (CharacterJoint* cj : bone.GetComponents<CharacterJoint>()) Destroy(cj);
        // Forgetting the joint at once lets a switch-on in the same frame add a new one, although
        // the old one exists until the frame ends.
        joint_.Reset();
    } else if (useCJ && !joint_) {
        auto* cj = bone.AddComponent<CharacterJoint>();
        joint_ = Ref<CharacterJoint>(cj);
        cj->connectedBody = ConnectedBody;
        cj->anchor = Anchor;
        cj->axis = Axis;
        cj->autoConfigureConnectedAnchor = AutoConfigureConnectedAnchor;
        cj->connectedAnchor = ConnectedAnchor;
        cj->swingAxis = SwingAxis;
        cj->lowTwistLimit = LowTwistLimit;
        cj->highTwistLimit = HighTwistLimit;
        cj->swing1Limit = Swing1Limit;
        cj->swing2Limit = Swing2Limit;
        cj->breakForce = BreakForce;
        cj->breakTorque = BreakTorque;
        cj->enableCollision = EnableCollision;
    }
    // When off, the collider is disabled and also a trigger, so the bone pushes nothing; when on,
    // it is solid and gravity pulls the bone down.
    c->SetIsTrigger(!isActive);
    body->SetUseGravity(isActive);
    c->SetEnabled(isActive);
}
