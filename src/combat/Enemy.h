#pragma once
// An enemy: health, gems paid on death, and a shot that cannot miss.
#include "platform/scene/Component.h"

namespace platform {
class FieldSink;
}
class Bullet;

class Enemy : public platform::Component {
public:
    int BaseHP = 1;
    int gem = 1;
    bool isDead = false;
    static void Fields(platform::FieldSink& f);
    void GetHit(Bullet* bullet, Enemy* enemy);
};
