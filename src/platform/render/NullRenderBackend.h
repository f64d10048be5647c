#pragma once
// The headless backend: draws nothing, counts what it was given. Everything before drawing
// (particle simulation, line and billboard geometry, the UI list) still runs.
#include "platform/render/RenderBackend.h"

namespace platform {

class NullRenderBackend : public RenderBackend {
public:
    struct Counts {
        uint64_t frames = 0;
        int opaque = 0, transparent = 0;
        int lines = 0, particles = 0;
        int uiCommands = 0, overlayCommands = 0;
        bool postProcess = false;
    };

    const char* Name() const override { return "null"; }
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    // Of the last frame; frames counts all of them.
    const Counts& Last() const { return counts_; }

private:
    Counts counts_;
};

}  // namespace platform
