#pragma once
// Turns the character's head and body towards a target.
#include "platform/scene/Component.h"

class LookAt : public platform::Component {};
