/*
 * Reads numbers, float groups and colours out of parsed JSON, refusing values of the wrong kind
 * and clamping numbers beyond the target's range with a log warning. The Read template in the
 * header picks the reader by field type; ReadColor builds on ReadFloats, which builds on ReadFloat
 * and ReadDouble. The name of the field reaches the warnings through a thread-local pointer that
 * FieldNameScope sets and restores, not through the readers' arguments. Preview gives the
 * shortened value for those warnings.
 */
#include "platform/scene/FieldCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/log/Log.h"

namespace platform::codec {
namespace {

// Records and fields nest, so this is the innermost field being read on this thread.
thread_local const std::string* currentField = nullptr;

// `ctx` may be null, and so may currentField outside a FieldNameScope; the line then leaves out
// the place or says "a value".
void WarnClamped(const nlohmann::json& j, const std::string& limit, FieldReadContext* ctx) {
    std::string line = ctx ? ctx->Where() + ": " : std::string();
    line += currentField ? "field \"" + *currentField + "\": " : std::string("a value: ");
    line += Preview(j) + " is out of range; clamped to " + limit;
    Log::Warning(line);
}

// Both powers are exact as doubles, while INT64_MAX and UINT64_MAX are not and would round up to
// them. That is why the readers compare with >= at the top.
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double TWO_POW_64 = 18446744073709551616.0;

// Invalid UTF-8 (or a string cut inside a character) must not make dump() throw.
std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The length is counted in bytes, so the cut may fall inside a UTF-8 character; Dump replaces the
// broken part.
std::string Quoted(const std::string& s) {
    constexpr size_t longest = 120;
    if (s.size() <= longest) return Dump(nlohmann::json(s));
    return Dump(nlohmann::json(s.substr(0, longest))) + "...";
}

// Appends to one shared string, so the budget covers the whole value and a huge array stops early.
// Recursion ends at depth 4: [[[[[1]]]]] comes out as [[[[[...]]]]]. Empty containers are printed
// at that depth as well, as they need no further descent.
void PreviewInto(const nlohmann::json& j, std::string& out, int depth) {
    constexpr size_t budget = 200;
    if (out.size() > budget) return;
    if (j.is_array() || j.is_object()) {
        const bool array = j.is_array();
        if (depth >= 4 && !j.empty()) {
            out += array ? "[...]" : "{...}";
            return;
        }
        out += array ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out.size() > budget) {
                out += "...";
                break;
            }
            if (!first) out += ", ";
            first = false;
            if (!array) out += Quoted(it.key()) + ": ";
            PreviewInto(*it, out, depth + 1);
        }
        out += array ? ']' : '}';
        return;
    }
    out += j.is_string() ? Quoted(j.get_ref<const std::string&>()) : Dump(j);
}

}  // namespace

// Only the address of `name` is kept, so the string must outlive the scope. Scopes must end in
// reverse order of creation, as local variables do, for the outer field's name to come back.
FieldNameScope::FieldNameScope(const std::string& name) : previous_(currentField) { currentField = &name; }
FieldNameScope::~FieldNameScope() { currentField = previous_; }

// For [[1],{}] the depth goes 1, 2, 1, 2, 1, 0 and the result is 2. The text is not validated:
// mismatched brackets count alike, and a surplus closing one is ignored so that depth never goes
// negative.
int JsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::string Preview(const nlohmann::json& j) {
    std::string out;
    PreviewInto(j, out, 0);
    if (out.size() > 240) out = out.substr(0, 240) + "...";
    return out;
}

// Brings the value into int64_t first and then into [lo, hi], so one warning reports the final
// result. With the limits of int8_t, 300 becomes 127 with a warning, while -1.9 becomes -1
// silently, since cutting a fraction is not clamping.
bool ReadSigned(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out, FieldReadContext* ctx) {
    int64_t x = 0;
    bool clamped = false;
    // Must come before the is_number_integer() test, which is true for unsigned values as well; a
    // value above INT64_MAX would otherwise be read as negative.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) {
            x = INT64_MAX;
            clamped = true;
        } else {
            x = static_cast<int64_t>(u);
        }
    } else if (j.is_number_integer()) {
        x = j.get<int64_t>();
    } else if (j.is_number_float()) {
        const double d = std::trunc(j.get<double>());
        if (std::isnan(d)) return false;
        if (d >= TWO_POW_63) {
            x = INT64_MAX;
            clamped = true;
        } else if (d < -TWO_POW_63) {
            // Strictly less, because -2^63 itself is INT64_MIN and converts exactly. Casting a
            // double outside the range would be undefined.
            x = INT64_MIN;
            clamped = true;
        } else {
            x = static_cast<int64_t>(d);
        }
    } else {
        return false;
    }
    if (x < lo) {
        x = lo;
        clamped = true;
    } else if (x > hi) {
        x = hi;
        clamped = true;
    }
    if (clamped) WarnClamped(j, std::to_string(x), ctx);
    out = x;
    return true;
}

// Negative numbers clamp to 0 with a warning. A fraction such as -0.5 is truncated to -0 first,
// which is not below zero, so it gives 0 without one.
bool ReadUnsigned(const nlohmann::json& j, uint64_t hi, uint64_t& out, FieldReadContext* ctx) {
    uint64_t u = 0;
    bool clamped = false;
    if (j.is_number_unsigned()) {
        u = j.get<uint64_t>();
    } else if (j.is_number_integer()) {
        const int64_t x = j.get<int64_t>();
        clamped = x < 0;
        u = x < 0 ? 0 : static_cast<uint64_t>(x);
    } else if (j.is_number_float()) {
        const double d = std::trunc(j.get<double>());
        if (std::isnan(d)) return false;
        if (d < 0) {
            clamped = true;
        } else if (d >= TWO_POW_64) {
            u = UINT64_MAX;
            clamped = true;
        } else {
            u = static_cast<uint64_t>(d);
        }
    } else {
        return false;
    }
    if (u > hi) {
        u = hi;
        clamped = true;
    }
    if (clamped) WarnClamped(j, std::to_string(u), ctx);
    out = u;
    return true;
}

// Floats are refused even when whole, so 2.0 does not pass for 2.
bool ReadExactInteger(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out) {
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // A negative `hi` has to be caught first, since the cast would turn it into a huge
        // unsigned limit.
        if (hi < 0 || u > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int64_t>(u);
        return out >= lo;
    }
    if (!j.is_number_integer()) return false;
    const int64_t x = j.get<int64_t>();
    if (x < lo || x > hi) return false;
    out = x;
    return true;
}

bool ReadFloat(const nlohmann::json& j, float& out, FieldReadContext* ctx) {
    double d = 0;
    if (!ReadDouble(j, d)) return false;
    constexpr double top = std::numeric_limits<float>::max();
    // Converting a double beyond float's range is undefined, so it is clamped first.
    if (d > top || d < -top) {
        out = d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        WarnClamped(j, d > 0 ? "the largest float" : "the lowest float", ctx);
        return true;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadDouble(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (std::isnan(d)) return false;
    out = d;
    return true;
}

// `out` must point at `n` consecutive floats, with n at most 4, and `keys` must hold n names. Work
// happens in a copy, so a failure at the third element leaves the first two untouched. An array
// may be longer than n; the rest is ignored.
bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* keys, FieldReadContext* ctx) {
    float values[4];
    for (int i = 0; i < n; ++i) values[i] = out[i];
    if (j.is_array()) {
        if (static_cast<int>(j.size()) < n) return false;
        for (int i = 0; i < n; ++i)
            if (!ReadFloat(j[static_cast<size_t>(i)], values[i], ctx)) return false;
    } else if (j.is_object()) {
        for (int i = 0; i < n; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end()) continue;  // a missing member keeps its value
            if (!ReadFloat(*it, values[i], ctx)) return false;
        }
    } else {
        return false;
    }
    for (int i = 0; i < n; ++i) out[i] = values[i];
    return true;
}

// "#FF8000" gives r = 1, g = 128/255 (about 0.502), b = 0 and a = 1. An array of three also sets
// alpha to 1, whereas an object such as {"a": 0.5} changes alpha alone and keeps the other
// channels.
bool ReadColor(const nlohmann::json& j, Color& c, FieldReadContext* ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
        // strtol would accept a sign or a space and stop quietly at a bad digit, so the digits are
        // checked beforehand.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        auto byte = [&](size_t at) { return std::strtol(s.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
        c.r = byte(1);
        c.g = byte(3);
        c.b = byte(5);
        c.a = s.size() == 9 ? byte(7) : 1.0f;
        return true;
    }
    static const char* const rgba[] = {"r", "g", "b", "a"};
    if (j.is_array() && j.size() == 3) {
        // Read into a copy, so a failed read leaves the colour as it was.
        Color rgb = c;
        if (!ReadFloats(j, &rgb.r, 3, rgba, ctx)) return false;
        rgb.a = 1.0f;
        c = rgb;
        return true;
    }
    return ReadFloats(j, &c.r, 4, rgba, ctx);
}

}  // namespace platform::codec
