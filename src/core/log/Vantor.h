/*
 * Turns a message of any streamable type into text and passes it on with a level number. The debug
 * switch is tested before the conversion, so a muted line costs no formatting, though the caller
 * has still built its argument.
 */
#pragma once
// The game's log wrapper. Information and warning lines are written only while isDebugBuild
// is set; errors always are.
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace vantor_detail {
void Write(int level, const std::string& text);

template <class T>
std::string Text(const T& value) {
    // String-like values skip the stream, and bool is caught before it because a stream would
    // print 1 or 0.
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else {
        std::ostringstream s;
        s << value;
        return s.str();
    }
}
}  // namespace vantor_detail

class Vantor {
public:
    static inline bool isDebugBuild = true;

    template <class T>
    static void Log(const T& message) {
        if (isDebugBuild) vantor_detail::Write(0, vantor_detail::Text(message));
    }
    template <class T>
    static void LogWarning(const T& message) {
        if (isDebugBuild) vantor_detail::Write(1, vantor_detail::Text(message));
    }
    template <class T>
    static void LogError(const T& message) {
        vantor_detail::Write(2, vantor_detail::Text(message));
    }
};
