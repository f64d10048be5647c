#pragma once
// The kinds of catalogue item: an outfit, or one of the three weapon kinds that share the
// character's one weapon slot.
#include <array>
#include <cstddef>

namespace platform {
template <class E>
struct EnumNames;
}  // namespace platform

enum class SKIN { Outfit, Gun, Throwable, Melee };

template <>
struct platform::EnumNames<SKIN> {
    static constexpr std::array<const char*, 4> names{"Outfit", "Gun", "Throwable", "Melee"};
};
static_assert(platform::EnumNames<SKIN>::names.size() == static_cast<size_t>(SKIN::Melee) + 1);
