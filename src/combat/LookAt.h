#pragma once
// Drives the animator's head-and-body look-at towards a target, for enemies and the character
// alike. Without a target it leaves the animator alone.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Transform;
}  // namespace platform

class LookAt : public platform::Component {
public:
    platform::Ref<platform::Transform> lookTarget;
    // The animator's look-at weights: overall, body, head, eyes, clamp.
    float lookWeight = 1;
    float bodyWeight = 0;
    float headWeight = 1;
    float eyesWeight = 0;
    float clampWeight = 0.5f;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void OnAnimatorIK(int layer) override;

private:
    platform::Ref<platform::Animator> animator_;
};
