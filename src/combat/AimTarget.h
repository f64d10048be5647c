#pragma once
// Marks the aim-target template: the point three units in front of the muzzle that shots and
// the laser aim through.
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}

class AimTarget : public platform::Component {
public:
    static void Fields(platform::FieldSink& f);
};
