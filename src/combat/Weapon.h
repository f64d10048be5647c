#pragma once
// One piece of a weapon set: what kind of weapon it is, which hand point holds it, where its
// projectiles start and which projectile it fires. No behaviour of its own; the character
// fires it and the set (Weapons) picks which piece goes next.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Template;
class Transform;
template <class E>
struct EnumNames;
}  // namespace platform

class Weapon : public platform::Component {
public:
    enum class TYPE : int32_t { NONE, GUN, THROWABLE, MELEE };
    // The names are also those of the character rig's hand points.
    enum class PLACEMENT : int32_t {
        NONE,
        RIGHT_GUNPOINT,
        RIGHT_THROWABLEPOINT,
        RIGHT_MELEEPOINT,
        LEFT_GUNPOINT,
        LEFT_THROWABLEPOINT,
        LEFT_MELEEPOINT
    };

    platform::Ref<platform::Transform> firePoint;  // muzzle; the aim target hangs from it
    std::shared_ptr<platform::Template> bullet;    // projectile template (a Bullet on its root)
    TYPE type = TYPE::NONE;
    PLACEMENT placement = PLACEMENT::NONE;

    static void Fields(platform::FieldSink& f);
};

template <>
struct platform::EnumNames<Weapon::TYPE> {
    static constexpr std::array<const char*, 4> names{"NONE", "GUN", "THROWABLE", "MELEE"};
};
static_assert(platform::EnumNames<Weapon::TYPE>::names.size() == static_cast<size_t>(Weapon::TYPE::MELEE) + 1);
template <>
struct platform::EnumNames<Weapon::PLACEMENT> {
    static constexpr std::array<const char*, 7> names{
        "NONE",          "RIGHT_GUNPOINT",      "RIGHT_THROWABLEPOINT", "RIGHT_MELEEPOINT",
        "LEFT_GUNPOINT", "LEFT_THROWABLEPOINT", "LEFT_MELEEPOINT"};
};
static_assert(platform::EnumNames<Weapon::PLACEMENT>::names.size() ==
              static_cast<size_t>(Weapon::PLACEMENT::LEFT_MELEEPOINT) + 1);
