#pragma once
// Screen size and the render-resolution request, the sleep timeout and the frame-rate target.
// Headless runs report a 1080 x 1920 portrait screen unless told otherwise; the windowed app
// sets the real window size with SetSize.
#include <string>

namespace platform {

class Screen {
public:
    static int Width();
    static int Height();
    // Asks the platform to render at w x h; Width()/Height() report the new size at once.
    static void SetResolution(int width, int height, bool fullScreen);
    static bool FullScreen();
    // -1 = never sleep.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);
    // The window or device size, set by the app or by tests (also the native size).
    static void SetSize(int width, int height);
    static int NativeWidth();
    static int NativeHeight();
};

class Application {
public:
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void Quit();
    // A fault of the content that the run cannot go on from (a screen, the start scene or every
    // outfit missing): logged as an error, and the run ends after this frame with a failure
    // status (a windowed run shows `message` in an error box first). The first one is kept.
    static void Fail(const std::string& message);
    // This engine's failure, "" when there is none.
    static std::string Failure();
    static bool IsDebugBuild();
    static void SetDebugBuild(bool on);
    // Opens an http/https link outside the game (UrlOpener); false when refused or failed.
    static bool OpenURL(const std::string& url);
};

}  // namespace platform
