#include "combat/Enemy.h"

#include "platform/scene/FieldCodec.h"

void Enemy::Fields(platform::FieldSink& f) {
    f("BaseHP", &Enemy::BaseHP);
    f("gem", &Enemy::gem);
}

void Enemy::GetHit(Bullet*, Enemy*) {
    if (isDead) return;
    if (--BaseHP <= 0) isDead = true;
}
