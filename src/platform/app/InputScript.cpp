/*
 * Reads a timed input script and plays it back. Parsing checks each line strictly, stops at the
 * first bad one and sorts the accepted events by time. Playback depends on that order: the player
 * keeps one index into the list and moves it forward as the caller's clock passes each event, so
 * an event is applied once.
 */
#include "platform/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Engine.h"

namespace platform {

namespace {
// `out` is written only on success; both ends, 0 and 1, are allowed.
bool Fraction(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d > 1) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& where) {
    InputScript out;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Captures the line counter by reference, giving messages such as "run.txt:3: not a JSON
    // object". Events read so far are dropped, so a refused script is never half played.
    auto fail = [&](const std::string& why) {
        out.error = where + ":" + std::to_string(number) + ": " + why;
        out.events.clear();
    };
    while (std::getline(in, raw)) {
        ++number;
        // The '\r' covers blank lines of files with CRLF endings, as getline removes only the
        // '\n'.
        if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(raw, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail("not a JSON object");
            return out;
        }
        InputEvent e;
        e.line = number;
        // contains() must come first: operator[] on a missing key would insert a null and change
        // the size tested below.
        if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) ||
            j["t"].get<double>() < 0) {
            fail("\"t\" must be a number of seconds >= 0");
            return out;
        }
        e.t = j["t"].get<double>();
        const int kinds = static_cast<int>(j.contains("tap")) + static_cast<int>(j.contains("key")) +
                          static_cast<int>(j.contains("pause"));
        // The size test refuses extra keys, the count refuses a lone unknown key or two kinds at
        // once.
        if (kinds != 1 || j.size() != 2) {
            fail("expected \"t\" and exactly one of \"tap\", \"key\", \"pause\"");
            return out;
        }
        if (j.contains("tap")) {
            const nlohmann::json& p = j["tap"];
            if (!p.is_array() || p.size() != 2 || !Fraction(p[0], e.at.x) || !Fraction(p[1], e.at.y)) {
                fail("\"tap\" must be [x, y] with both between 0 and 1");
                return out;
            }
            e.kind = InputEvent::Kind::Tap;
        } else if (j.contains("key")) {
            if (j["key"] != "back") {
                fail("\"key\" must be \"back\"");
                return out;
            }
            e.kind = InputEvent::Kind::Back;
        } else {
            if (!j["pause"].is_boolean()) {
                fail("\"pause\" must be true or false");
                return out;
            }
            e.kind = InputEvent::Kind::Pause;
            e.pause = j["pause"].get<bool>();
        }
        out.events.push_back(e);
    }
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    return out;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        InputScript out;
        out.error = file.string() + ": cannot read the file";
        return out;
    }
    // An empty file gives empty text, hence a valid script without events.
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

void InputPlayer::Apply(double now, Engine& engine) {
    // A long frame can release several events at once: with now = 1.5, those at 1.0 and 1.2 both
    // go out, in order.
    while (next_ < events_.size() && events_[next_].t <= now) {
        const InputEvent& e = events_[next_++];
        switch (e.kind) {
            case InputEvent::Kind::Tap: {
                // The size is read at each tap, so a resized window is respected. On a 1000x600
                // screen [0.5, 0.4] becomes (500, 360).
                const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
                // Screen pixels grow upwards; the script counts from the top.
                engine.GetInput().Tap({e.at.x * w, (1.0f - e.at.y) * h});
                break;
            }
            case InputEvent::Kind::Back: engine.GetInput().Back(); break;
            case InputEvent::Kind::Pause: engine.SetApplicationPaused(e.pause); break;
        }
    }
}

}  // namespace platform
