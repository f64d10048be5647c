/*
 * The state's number indexes the name table; a negative one, cast to size_t, fails the bound too.
 */
#include "screens/UISTATE.h"

std::string UIStateName(UISTATE s) {
    const auto i = static_cast<size_t>(s);
    if (i < platform::EnumNames<UISTATE>::names.size()) return platform::EnumNames<UISTATE>::names[i];
    return "UISTATE(" + std::to_string(static_cast<int>(s)) + ")";
}
