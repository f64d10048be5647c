#include "combat/Bullet.h"

#include "platform/scene/FieldCodec.h"

void Bullet::Fields(platform::FieldSink& f) { f("damage", &Bullet::damage); }
