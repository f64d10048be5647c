/*
 * Translates between layer names and layer numbers, and packs several names into one 32-bit mask.
 * A single constant table serves both directions: a number indexes it directly, a name is found by
 * scanning it. The mask builder goes through the name lookup, so both agree on which bit a name
 * stands for.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace platform {
namespace {
// The position is the layer number, so entries must stay in step with the constants in Layers.h:
// "Enemy" is at index 9, as ENEMY.
constexpr std::array<std::string_view, 32> kNames = {"Default",
                                                     "TransparentFX",
                                                     "Ignore Raycast",
                                                     "",
                                                     "Water",
                                                     "UI",
                                                     "",
                                                     "",
                                                     "Environment",
                                                     "Enemy",
                                                     "Player",
                                                     "Bullet",
                                                     "Ragdoll",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     ""};
}

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    // Checked before the cast below, which would turn a negative layer into a huge index.
    if (layer < 0 || layer >= 32) return "";
    return kNames[static_cast<size_t>(layer)];
}

// {"Enemy", "Player"} gives 1 << 9 | 1 << 10, which is 0x600. A repeated name sets the same bit
// again.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // A lookup result of -1 must not reach the shift, where a negative count is undefined.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

}  // namespace platform
