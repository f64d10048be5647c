/*
 * Holds the registered animators and evaluates the active ones in each pass.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"

namespace platform {

void AnimationSystem::Add(Animator& animator) {
    for (const Ref<Animator>& a : animators_)
        if (a.Get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    for (Ref<Animator>& a : animators_)
        if (a.Get() == &animator) a.Reset();
    // During a pass the slot is only emptied, because erasing would shift the indices
    // AnimationPass is walking; the pass erases empty slots at its end.
    if (!passing_) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

void AnimationSystem::AnimationPass(float deltaSeconds) {
    passing_ = true;
    // Animators created during the pass (by an event handler, say) wait for the next one.
    const size_t n = animators_.size();
    // Goes by index, since an Add from inside Evaluate may reallocate the vector and invalidate
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (a && a->IsActiveAndEnabled()) a->Evaluate(deltaSeconds);
    }
    passing_ = false;
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace platform
