#pragma once
// The primary pointer (mouse or first touch) and the device back key, sampled once per frame.
// Positions are screen pixels with the origin at the bottom-left corner (y grows upwards), so
// "the top fifth of the screen" is y > 0.8 * Screen height.
//
// Real input (SDL) and scripted input (tests, the autoplay bot) both feed the queue; the frame
// loop latches it at the start of each frame, so "went down this frame" holds for the whole
// frame.
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Input {
public:
    // Static reads of the current engine's input.
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vec2 MousePosition();
    static bool BackPressed();  // Escape on desktop
    static int TouchCount();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);

    // Feeding (any time between frames).
    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    void Back();
    // A down and up at one spot, seen as a tap in the next frame.
    void Tap(Vec2 position);

    // Frame loop.
    void BeginFrame();

    bool downThisFrame = false;
    bool upThisFrame = false;
    bool held = false;
    bool backThisFrame = false;
    Vec2 position{0.0f};
    bool multiTouch = true;

private:
    struct Event {
        enum Kind { Down, Move, Up, BackKey } kind;
        Vec2 position;
    };
    std::vector<Event> queue_;
};

}  // namespace platform
