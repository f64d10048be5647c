#pragma once
// The screen states of the screen controller, with their names for logs, reports and the
// stored-field tables.
#include <array>
#include <cstddef>
#include <string>

enum class UISTATE { LOADING, MAINMENU, GAMEPLAY, WIN, LOSE, LEAVECONFIRM, SHOP, PAUSE, SETTING, STAGESELECT };

namespace platform {
template <class E>
struct EnumNames;
}
template <>
struct platform::EnumNames<UISTATE> {
    static constexpr std::array<const char*, 10> names{
        "LOADING", "MAINMENU", "GAMEPLAY", "WIN", "LOSE", "LEAVECONFIRM", "SHOP", "PAUSE", "SETTING", "STAGESELECT"};
};
static_assert(platform::EnumNames<UISTATE>::names.size() == static_cast<size_t>(UISTATE::STAGESELECT) + 1);

constexpr size_t UISTATE_COUNT = platform::EnumNames<UISTATE>::names.size();

// The name of a state ("MAINMENU"), or "UISTATE(n)" for a value outside the enum.
std::string UIStateName(UISTATE s);
