#pragma once
// Named layers (0..31) and layer masks. The table is fixed; content names layers by name.
#include <cstdint>
#include <string_view>

namespace platform {

struct Layers {
    static constexpr int DEFAULT = 0;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int UI = 5;
    static constexpr int ENVIRONMENT = 8;
    static constexpr int ENEMY = 9;
    static constexpr int PLAYER = 10;
    static constexpr int BULLET = 11;
    static constexpr int RAGDOLL = 12;
    static constexpr uint32_t ALL = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast".
    static constexpr uint32_t DEFAULT_RAYCAST = ~(1u << IGNORE_RAYCAST);

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);
    // Mask of the named layers; unknown names are ignored.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace platform
