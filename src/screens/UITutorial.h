#pragma once
// Marks the first stage's tutorial overlay; the manager shows and hides it.
#include "platform/scene/Component.h"

class UITutorial : public platform::Component {};
