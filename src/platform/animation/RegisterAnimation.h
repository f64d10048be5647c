#pragma once
// Registers the animation module's component types by name ("Animator") so templates can
// name them. Called once by the app at start-up, and by tests.

namespace platform {

void RegisterAnimationComponents();

}  // namespace platform
