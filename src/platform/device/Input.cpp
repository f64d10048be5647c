/*
 * Queues pointer and back-key events as they arrive and turns them into per-frame flags in
 * BeginFrame. The static getters read those flags from the current engine's Input and report
 * nothing pressed when there is no engine.
 */
#include "platform/device/Input.h"

#include "platform/loop/Engine.h"

namespace platform {

static Input* Cur() {
    Engine* e = Engine::Current();
    return e ? &e->GetInput() : nullptr;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && Cur() && Cur()->downThisFrame; }
bool Input::GetMouseButton(int button) { return button == 0 && Cur() && Cur()->held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Cur() && Cur()->upThisFrame; }
Vec2 Input::MousePosition() { return Cur() ? Cur()->position : Vec2(0.0f); }
bool Input::BackPressed() { return Cur() && Cur()->backThisFrame; }
// downThisFrame counts too, since a tap that went down and up within one frame has already cleared
// held.
int Input::TouchCount() { return Cur() && (Cur()->held || Cur()->downThisFrame) ? 1 : 0; }
bool Input::MultiTouchEnabled() { return Cur() && Cur()->multiTouch; }
void Input::SetMultiTouchEnabled(bool on) {
    if (Cur()) Cur()->multiTouch = on;
}

void Input::PointerDown(Vec2 p) { queue_.push_back({Event::Down, p}); }
void Input::PointerMove(Vec2 p) { queue_.push_back({Event::Move, p}); }
void Input::PointerUp(Vec2 p) { queue_.push_back({Event::Up, p}); }
void Input::Back() { queue_.push_back({Event::BackKey, position}); }
void Input::Tap(Vec2 p) {
    PointerDown(p);
    PointerUp(p);
}

// Flags are cleared once and then only set, so a Down and an Up in one batch both show, while held
// and position keep the last state. A Tap therefore gives downThisFrame and upThisFrame true and
// held false.
void Input::BeginFrame() {
    downThisFrame = upThisFrame = backThisFrame = false;
    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::Down:
                downThisFrame = true;
                held = true;
                position = e.position;
                break;
            case Event::Move: position = e.position; break;
            case Event::Up:
                upThisFrame = true;
                held = false;
                position = e.position;
                break;
            case Event::BackKey: backThisFrame = true; break;
        }
    }
    queue_.clear();
}

}  // namespace platform
