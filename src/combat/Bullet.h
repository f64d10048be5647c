#pragma once
// A projectile in flight.
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}

class Bullet : public platform::Component {
public:
    int damage = 1;
    static void Fields(platform::FieldSink& f);
};
