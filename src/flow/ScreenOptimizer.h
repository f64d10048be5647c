#pragma once
// Fits the rendering resolution to the device's speed: measures the frame rate for three
// seconds once after start-up and, below 30 fps, renders at a proportionally lower
// resolution, down to 40 % of the native size.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Text;
}  // namespace platform

class ScreenOptimizer : public platform::Component {
public:
    int scrWidth = 0, scrHeight = 0;
    bool checkFPS = false;
    float deltaTime = 0;
    float t = 0;
    float fps = 0;
    bool scrn = false;
    float aFps = 0;
    int fCount = 0;
    platform::Ref<platform::Text> fpsText, avgFpsText, reso, resoAfter;

    static void Fields(platform::FieldSink& f);
    void Start() override;
    void Update() override;

    void CheckFPS() { checkFPS = true; }
    void ChangeResolutionTo75();
    void ChangeResolution50();
    void ChangeResolutionNormal();
    void ChangeScreenResolution(float currentFps);

private:
    void Show(platform::Ref<platform::Text>& label, const std::string& text);
    void ShowResoAfter(const char* suffix);
};
