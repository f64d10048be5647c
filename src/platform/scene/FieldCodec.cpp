#include "platform/scene/FieldCodec.h"

#include <cstdlib>

namespace platform::codec {

bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* keys) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) < n) return false;
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (int i = 0; i < n; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end()) continue;  // a missing member keeps its value
            if (!it->is_number()) return false;
            out[i] = it->get<float>();
        }
        return true;
    }
    return false;
}

bool ReadColor(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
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
        c.a = 1.0f;
        return ReadFloats(j, &c.r, 3, rgba);
    }
    return ReadFloats(j, &c.r, 4, rgba);
}

}  // namespace platform::codec
