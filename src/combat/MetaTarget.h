#pragma once
// The aim window's marker.
#include "platform/scene/Component.h"

class MetaTarget : public platform::Component {};
