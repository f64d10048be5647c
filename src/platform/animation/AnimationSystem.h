#pragma once
// Evaluates every active and enabled Animator once per frame, in the engine's animation pass
// (after Update, tweens and task resumption; before LateUpdate). Per animator: transitions
// (so bools set during Update act this pass), state time, layer blending and cross-fades,
// the property writes, OnAnimatorIK per IK layer and the look-at, then animation events.
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/scene/Object.h"

namespace platform {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void AnimationPass(float deltaSeconds) override;

    // Animator: from Awake to OnDestroy.
    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    std::vector<Ref<Animator>> animators_;  // in creation order
    bool passing_ = false;
};

}  // namespace platform
