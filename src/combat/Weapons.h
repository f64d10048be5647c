#pragma once
// A weapon set: the pieces the character holds and the magazine they share.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
}

class Weapon;

class Weapons : public platform::Component {
public:
    std::vector<platform::Ref<Weapon>> weapons;
    int MAX_AMMO = 6;
    static void Fields(platform::FieldSink& f);
};
