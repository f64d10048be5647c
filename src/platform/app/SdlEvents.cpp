/*
 * Maps SDL events onto one pointer, a back key and the engine's pause state. Handle takes one
 * event at a time and keeps just enough state to know whether the mouse or a finger holds the
 * pointer, so that the two never press it together. Pointer positions are converted with the
 * mapping passed in on each call, so the caller must keep that current, for instance after a
 * Resized result.
 */
#include "platform/app/SdlEvents.h"

#include <SDL.h>

#include <algorithm>

#include "platform/device/Input.h"
#include "platform/loop/Engine.h"

namespace platform {

namespace {
// With an 800 x 600 window on a 1600 x 1200 screen, window pixel (0, 0) at the top left becomes
// (1, 1199). The lower bound of 1 on the window size prevents a division by zero.
Vec2 FromWindow(const PointerMapping& m, float x, float y) {
    const float sx = static_cast<float>(m.screenWidth) / static_cast<float>(std::max(m.windowWidth, 1));
    const float sy = static_cast<float>(m.screenHeight) / static_cast<float>(std::max(m.windowHeight, 1));
    // Pixel centres; y flips to grow upwards.
    return {(x + 0.5f) * sx, static_cast<float>(m.screenHeight) - (y + 0.5f) * sy};
}
// SDL gives finger positions as fractions of the window, so the window size is not needed: (0.25,
// 0.25) on a 1600 x 1200 screen becomes (400, 900).
Vec2 FromTouch(const PointerMapping& m, float x, float y) {
    return {x * static_cast<float>(m.screenWidth), (1.0f - y) * static_cast<float>(m.screenHeight)};
}
}  // namespace

void SdlEventTranslator::ReleasePointer(Engine& engine) {
    if (!fingerActive_ && !mouseDown_) return;
    // With both flags cleared, a finger-up or button-up that does arrive later is ignored instead
    // of releasing the pointer twice. finger_ may keep its old id, since it is read only while
    // fingerActive_ is true.
    fingerActive_ = mouseDown_ = false;
    // Released outside every element, so the cut-off press is no click.
    engine.GetInput().PointerUp(Vec2(-1e6f, -1e6f));
}

SdlEventTranslator::Effect SdlEventTranslator::Handle(const SDL_Event& e, Engine& engine, const PointerMapping& m) {
    Input& input = engine.GetInput();
    switch (e.type) {
        case SDL_QUIT: engine.RequestQuit(); return Effect::Quit;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerActive_) break;
            mouseDown_ = true;
            input.PointerDown(FromWindow(m, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was taken here, which drops the end of a press
            // that ReleasePointer has already finished.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            input.PointerUp(FromWindow(m, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Motion passes through with no button held too, so the pointer also follows a
            // hovering mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
            input.PointerMove(FromWindow(m, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            if (fingerActive_ || mouseDown_) break;  // only the first finger is the pointer
            fingerActive_ = true;
            finger_ = static_cast<int64_t>(e.tfinger.fingerId);
            input.PointerDown(FromTouch(m, e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (fingerActive_ && static_cast<int64_t>(e.tfinger.fingerId) == finger_)
                input.PointerMove(FromTouch(m, e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (fingerActive_ && static_cast<int64_t>(e.tfinger.fingerId) == finger_) {
                fingerActive_ = false;
                input.PointerUp(FromTouch(m, e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
            // Holding the key down sends repeats; skipping them makes one press one step back.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) input.Back();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            ReleasePointer(engine);
            engine.SetApplicationPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND: engine.SetApplicationPaused(false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Minimising may also bring a focus loss. The second event finds no press left
                    // to release and sets the same paused state again.
                    ReleasePointer(engine);
                    engine.SetApplicationPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetApplicationPaused(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: return Effect::Resized;
                default: break;
            }
            break;
        default: break;
    }
    return Effect::None;
}

}  // namespace platform
