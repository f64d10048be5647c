/*
 * Checks how SDL events become engine input. Small builders make the events, Send passes them
 * through one translator with a fixed pointer mapping, and Latch begins an input frame, after
 * which the pressed, held and released flags can be read. The translator remembers which finger or
 * button is the pointer, so the order of events within a test matters. Window and quit events act
 * on the engine directly or through the returned effect and need no Latch.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include "platform/app/SdlEvents.h"
#include "platform/device/Input.h"
#include "platform/loop/Engine.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// SDL_Event is a union, so motion and button events have to be filled through their own member.
// The which argument lets a test mark an event as one that SDL made up from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, not in pixels as for the
// mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

struct EventsTest : ::testing::Test {
    // A 540 x 960 window showing a 1080 x 1920 screen (high-DPI or a raised render size).
    PointerMapping mapping{540, 960, 1080, 1920};
    TestWorld world;
    SdlEventTranslator translator;
    Input& In() { return world.GetEngine().GetInput(); }
    void Send(const SDL_Event& e) { translator.Handle(e, world.GetEngine(), mapping); }
    // Events sent since the last call show up in the flags only after this, and the flags that
    // last one frame are renewed by it.
    void Latch() { In().BeginFrame(); }
};

}  // namespace

TEST_F(EventsTest, MousePositionsBecomeScreenPixelsWithYUp) {
    struct Case {
        int x, y;
        // A mouse position stands for the middle of its window pixel. With two screen pixels per
        // window pixel, x = 0 gives (0 + 0.5) * 2 = 1, and y = 0 gives 1920 - 1 = 1919 once the
        // axis is turned upwards.
        Vec2 expected;
    } cases[] = {{0, 0, {1, 1919}}, {539, 959, {1079, 1}}, {270, 480, {541, 959}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        Send(Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y));
        Latch();
        EXPECT_TRUE(In().downThisFrame);
        EXPECT_EQ(In().position, c.expected);
        Send(Mouse(SDL_MOUSEBUTTONUP, c.x, c.y));
        Latch();
        EXPECT_TRUE(In().upThisFrame);
        EXPECT_FALSE(In().held);
    }
}

TEST_F(EventsTest, FirstFingerIsThePointerAndSyntheticMouseEventsAreIgnored) {
    Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    // Were this copy of the touch accepted, the pointer would jump to the window's corner instead
    // of staying at the finger.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    Send(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger
    Latch();
    EXPECT_TRUE(In().downThisFrame);
    // 0.25 of 1080 is 270, and 0.25 down from the top of 1920 leaves 1440. Fractions get no
    // half-pixel shift.
    EXPECT_EQ(In().position, Vec2(270, 1440));
    // Moving and lifting the second finger must neither drag the pointer nor end the first
    // finger's press.
    Send(Finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    Latch();
    EXPECT_TRUE(In().held);
    EXPECT_FALSE(In().upThisFrame);
    Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    Latch();
    EXPECT_TRUE(In().upThisFrame);
    EXPECT_EQ(In().position, Vec2(540, 960));
    // An up without a down (pressed outside the window) is dropped.
    Send(Mouse(SDL_MOUSEBUTTONUP, 5, 5));
    Latch();
    EXPECT_FALSE(In().upThisFrame);
}

// A press cut off by going to the background ends there, without a click where it was; the
// next tap after the return is taken, whether the lost finger-up ever arrives or not.
TEST_F(EventsTest, GoingToTheBackgroundEndsAPressWhoseUpIsLost) {
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    // Each row pairs a way of losing the foreground with its matching return, since the same
    // interruption can arrive as a focus, minimise or application event.
    struct Case {
        const char* name;
        SDL_Event down, pause, resume;
    } cases[] = {{"finger, focus", Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                  Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
                 {"finger, background", Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), background, foreground},
                 {"mouse, minimised", Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Window(SDL_WINDOWEVENT_MINIMIZED),
                  Window(SDL_WINDOWEVENT_RESTORED)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(c.down);
        Latch();
        ASSERT_TRUE(In().held);
        // Kept for the comparison after the pause: the release has to be reported somewhere else,
        // or it would count as a click on whatever was pressed.
        const Vec2 pressedAt = In().position;
        Send(c.pause);
        Latch();
        EXPECT_TRUE(In().upThisFrame);
        EXPECT_FALSE(In().held);
        EXPECT_NE(In().position, pressedAt);
        Send(c.resume);
        // A new finger id, so the tap is accepted only if the translator has let go of the
        // interrupted press.
        Send(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
        Latch();
        EXPECT_TRUE(In().downThisFrame);
        EXPECT_EQ(In().position, Vec2(540, 960));
        Send(Finger(SDL_FINGERUP, 7, 0.25f, 0.25f));  // the lost up, late: not the pointer's
        Latch();
        EXPECT_TRUE(In().held);
        // Lifting the current finger also leaves the translator without a pointer, ready for the
        // next row.
        Send(Finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
        Latch();
        EXPECT_FALSE(In().held);
    }
}

TEST_F(EventsTest, KeysWindowStateAndQuit) {
    Send(Key(SDLK_ESCAPE));
    Latch();
    EXPECT_TRUE(In().backThisFrame);
    // Neither the repeat nor an unrelated key may set the flag, and the one from the first press
    // must be gone after this new frame.
    Send(Key(SDLK_ESCAPE, 1));  // auto-repeat
    Send(Key(SDLK_a));
    Latch();
    EXPECT_FALSE(In().backThisFrame);

    Engine& e = world.GetEngine();
    // Each pause is followed by its return, so the next row starts from a running engine and its
    // result is a real change.
    struct Case {
        Uint8 event;
        bool paused;
    } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, true},
                 {SDL_WINDOWEVENT_RESTORED, false},
                 {SDL_WINDOWEVENT_FOCUS_LOST, true},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, false}};
    for (const Case& c : cases) {
        Send(Window(c.event));
        EXPECT_EQ(e.ApplicationPaused(), c.paused) << int(c.event);
    }
    SDL_Event resize = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_EQ(translator.Handle(resize, e, mapping), SdlEventTranslator::Effect::Resized);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translator.Handle(quit, e, mapping), SdlEventTranslator::Effect::Quit);
    // Quitting is both returned to the caller and recorded in the engine, so either side can end
    // the loop.
    EXPECT_TRUE(e.QuitRequested());
}
