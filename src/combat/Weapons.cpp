#include "combat/Weapons.h"

#include "combat/Weapon.h"
#include "platform/scene/FieldCodec.h"

void Weapons::Fields(platform::FieldSink& f) {
    f("weapons", &Weapons::weapons);
    f("MAX_AMMO", &Weapons::MAX_AMMO);
}

void Weapon::Fields(platform::FieldSink&) {}
