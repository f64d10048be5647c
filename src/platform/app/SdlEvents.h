#pragma once
// Turns SDL events into engine input and application state: the primary pointer (left mouse
// button, or the first finger) in screen pixels with y up, Escape or the Android back key as
// the back key, minimise / focus loss / backgrounding as application pause, and the quit
// request. The window and the screen may differ in size (high-DPI, a lowered render
// resolution): pointer positions are scaled from window coordinates to screen pixels.
#include <cstdint>

union SDL_Event;

namespace platform {

class Engine;

struct PointerMapping {
    int windowWidth = 1, windowHeight = 1;  // SDL window coordinates
    int screenWidth = 1, screenHeight = 1;  // Screen::Width/Height
};

class SdlEventTranslator {
public:
    enum class Effect { None, Resized, Quit };
    Effect Handle(const SDL_Event& event, Engine& engine, const PointerMapping& mapping);

private:
    // Going to the background ends a press: its finger-up may never arrive, and a pointer left
    // down would turn every later tap away.
    void ReleasePointer(Engine& engine);
    int64_t finger_ = -1;  // the finger acting as the pointer, if any
    bool fingerActive_ = false;
    bool mouseDown_ = false;
};

}  // namespace platform
