/*
 * Keeps the screen settings and the failure message as systems of the current engine, so they
 * belong to one engine and not to the process; only the debug flag is process-wide. Frame-rate and
 * quit requests go straight to the engine.
 */
#include "platform/device/Screen.h"

#include "platform/log/Log.h"
#include "platform/loop/Engine.h"

namespace platform {
namespace {
struct ScreenState : EngineSystem {
    int width = 1080, height = 1920;
    int nativeWidth = 1080, nativeHeight = 1920;
    bool fullScreen = true;
    int sleepTimeout = -2;  // the platform's "system setting"
};
// Needs a current engine, and so does every Screen call, since the pointer is not checked here.
ScreenState& S() { return Engine::Current()->GetSystem<ScreenState>(); }
struct FailureState : EngineSystem {
    std::string message;
};
bool gDebugBuild = false;
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
// Leaves the native size alone: after SetSize(720, 1280) and SetResolution(360, 640, true),
// Width() is 360 and NativeWidth() still 720.
void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) return;
    S().width = width;
    S().height = height;
    S().fullScreen = fullScreen;
}
bool Screen::FullScreen() { return S().fullScreen; }
int Screen::SleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int seconds) { S().sleepTimeout = seconds; }
void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    S().width = S().nativeWidth = width;
    S().height = S().nativeHeight = height;
}
int Screen::NativeWidth() { return S().nativeWidth; }
int Screen::NativeHeight() { return S().nativeHeight; }

int Application::TargetFrameRate() { return Engine::Current()->targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Current()->targetFrameRate = fps; }
void Application::Quit() { Engine::Current()->RequestQuit(); }
void Application::Fail(const std::string& message) {
    Log::Error("cannot go on: " + message);
    Engine* engine = Engine::Current();
    // Without an engine there is no run to end, and the log line above is the only trace.
    if (!engine) return;
    FailureState& f = engine->GetSystem<FailureState>();
    if (f.message.empty()) f.message = message;
    engine->RequestQuit();
}
std::string Application::Failure() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<FailureState>().message : "";
}
bool Application::IsDebugBuild() { return gDebugBuild; }
void Application::SetDebugBuild(bool on) { gDebugBuild = on; }

}  // namespace platform
