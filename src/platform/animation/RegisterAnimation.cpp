/*
 * Binds the string "Animator" to the C++ Animator type in the scene's component registry.
 */
#include "platform/animation/RegisterAnimation.h"

#include "platform/animation/Animator.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void RegisterAnimationComponents() { ComponentRegistry::Register<Animator>("Animator"); }

}  // namespace platform
