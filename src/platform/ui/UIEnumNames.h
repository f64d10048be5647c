#pragma once
// Stored-field names of the UI value enumerations; included by the .cpp files that define
// Fields() (it pulls in FieldCodec.h).
#include <array>

#include "platform/scene/FieldCodec.h"
#include "platform/ui/UITypes.h"

namespace platform {

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
    static_assert(names.size() == static_cast<size_t>(TextAnchor::COUNT));
};

}  // namespace platform
