#pragma once
// A timed input script (--input FILE): JSON lines, each one event at `t` seconds of real
// (unscaled) time since start, applied through the same input path as the window's events:
//   {"t": 2.5, "tap": [0.5, 0.4]}   a tap; screen fractions from the top-left corner
//   {"t": 3.0, "key": "back"}       the back key (Escape)
//   {"t": 9.0, "pause": true}       the application goes to the background (false: back)
// Blank lines are skipped. A bad line refuses the whole file.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Engine;

struct InputEvent {
    enum class Kind { Tap, Back, Pause };
    double t = 0;  // real seconds since start
    Kind kind = Kind::Tap;
    Vec2 at{0.0f};  // Tap: fractions of the screen from the top-left, 0..1
    bool pause = false;
    int line = 0;  // 1-based line of the file
};

struct InputScript {
    std::vector<InputEvent> events;  // in time order (stable for equal times)
    std::string error;               // "FILE:LINE: why" when refused
    bool Ok() const { return error.empty(); }

    static InputScript Parse(const std::string& text, const std::string& where);
    static InputScript Load(const std::filesystem::path& file);
};

// Feeds the events of a script whose time has come, one frame at a time.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}
    // Applies every event with t <= now to the engine's input and application state.
    void Apply(double now, Engine& engine);
    bool Done() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

}  // namespace platform
