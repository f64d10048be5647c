#pragma once
// One weapon piece of a set.
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}

class Weapon : public platform::Component {
public:
    static void Fields(platform::FieldSink& f);
};
