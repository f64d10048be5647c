/*
 * Passes the weights and the target's current position to the Animator on the same object during
 * its IK callback, using the reference cached in Start.
 */
#include "combat/LookAt.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

using namespace platform;

void LookAt::Fields(FieldSink& f) {
    f("lookTarget", &LookAt::lookTarget);
    f("lookWeight", &LookAt::lookWeight);
    f("bodyWeight", &LookAt::bodyWeight);
    f("headWeight", &LookAt::headWeight);
    f("eyesWeight", &LookAt::eyesWeight);
    f("clampWeight", &LookAt::clampWeight);
}

void LookAt::Start() { animator_ = Ref<Animator>(GetComponent<Animator>()); }

void LookAt::OnAnimatorIK(int /*layer*/) {
    Transform* target = lookTarget.Get();
    Animator* a = animator_.Get();
    if (!target || !a) return;
    // The weights are sent again on every pass with a target, so a changed field takes effect at
    // the next one.
    a->SetLookAtWeight(lookWeight, bodyWeight, headWeight, eyesWeight, clampWeight);
    a->SetLookAtPosition(target->Position());
}
