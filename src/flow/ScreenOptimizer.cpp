/*
 * Measures the frame rate once and sets the screen resolution from it. CheckFPS opens the gate in
 * Update, which smooths the frame time, collects an average for display and, after three seconds,
 * closes the gate and calls ChangeScreenResolution. The size read in Start is the base of every
 * change, so scales never multiply each other.
 */
#include "flow/ScreenOptimizer.h"

#include <algorithm>
#include <cmath>

#include "core/log/Vantor.h"
#include "platform/device/Screen.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/Text.h"

using namespace platform;

void ScreenOptimizer::Fields(FieldSink& f) {
    f("fpsText", &ScreenOptimizer::fpsText);
    f("avgFpsText", &ScreenOptimizer::avgFpsText);
    f("reso", &ScreenOptimizer::reso);
    f("resoAfter", &ScreenOptimizer::resoAfter);
}

// Prints a float without trailing zeros: 0.800000 becomes 0.8, and 30.000000 becomes 30 once the
// bare point is dropped too.
static std::string Number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void ScreenOptimizer::Show(Ref<Text>& label, const std::string& text) {
    if (Text* l = label.Get()) l->SetText(text);
}

void ScreenOptimizer::Start() {
    scrWidth = Screen::Width();
    scrHeight = Screen::Height();
    Show(reso, "Resolution\n" + std::to_string(scrWidth) + "x" + std::to_string(scrHeight));
}

void ScreenOptimizer::Update() {
    if (!checkFPS) return;
    const float dt = Time::DeltaTime();
    t += dt;
    // Moves a tenth of the way to the newest frame time, so a single slow frame barely shifts the
    // reading.
    deltaTime += (dt - deltaTime) * 0.1f;
    fps = 1.0f / deltaTime;
    Show(fpsText, "FPS: " + std::to_string(static_cast<int>(std::ceil(fps))));
    if (!scrn) {
        aFps += fps;
        fCount += 1;
    }
    if (t >= 3 && !scrn) {
        Vantor::LogWarning("FPS Checking: " + std::to_string(static_cast<int>(std::ceil(fps))) + " | For 3 seconds");
        // Latches for good: a later CheckFPS call only refreshes the FPS label, with no new
        // average or resolution change.
        scrn = true;
        checkFPS = false;
        ChangeScreenResolution(fps);
    }
}

void ScreenOptimizer::ChangeScreenResolution(float currentFps) {
    const float average = fCount > 0 ? aFps / static_cast<float>(fCount) : 0.0f;
    Vantor::LogWarning("Average FPS: " + Number(average));
    // The smoothed rate picks the scale, not the average: 14.2 fps rounds up to 15 and gives 0.5,
    // so 1920x1080 becomes 960x540, while 10 fps would give 0.33 and is held at 0.4.
    const float scale = std::clamp(std::ceil(currentFps) / 30.0f, 0.4f, 1.0f);
    Vantor::LogWarning("Screen changed to scale " + Number(scale) + "x");
    Screen::SetResolution(static_cast<int>(std::ceil(scale * static_cast<float>(scrWidth))),
                          static_cast<int>(std::ceil(scale * static_cast<float>(scrHeight))), true);
    Show(avgFpsText, "AVGFPS:\n" + Number(average));
    Show(resoAfter, "ResoAfter\n" + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()));
}

void ScreenOptimizer::ShowResoAfter(const char* suffix) {
    Show(resoAfter, "ResoAfter\n" + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) + suffix);
}

void ScreenOptimizer::ChangeResolutionTo75() {
    Screen::SetResolution(static_cast<int>(std::ceil(scrWidth * 0.75f)), static_cast<int>(std::ceil(scrHeight * 0.75f)),
                          true);
    ShowResoAfter("\n75%");
}

void ScreenOptimizer::ChangeResolution50() {
    Screen::SetResolution(static_cast<int>(std::ceil(scrWidth * 0.5f)), static_cast<int>(std::ceil(scrHeight * 0.5f)),
                          true);
    ShowResoAfter("\n50%");
}

void ScreenOptimizer::ChangeResolutionNormal() {
    Screen::SetResolution(scrWidth, scrHeight, true);
    ShowResoAfter("\n100%");
}
