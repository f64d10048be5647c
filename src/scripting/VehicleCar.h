#pragma once
// The car the character rides.
#include "platform/scene/Component.h"

class VehicleCar : public platform::Component {};
