/*
 * Records the size of each frame it is given instead of drawing it.
 */
#include "platform/render/NullRenderBackend.h"

namespace platform {

void NullRenderBackend::Draw(const RenderFrame& frame) {
    // Read before the reset below, which would otherwise return the running total to 0.
    const uint64_t frames = counts_.frames + 1;
    counts_ = {};
    counts_.frames = frames;
    counts_.opaque = static_cast<int>(frame.opaque.size());
    counts_.transparent = static_cast<int>(frame.transparent.size());
    counts_.lines = frame.lineCount;
    counts_.particles = frame.particleCount;
    // A frame may come without a UI list, which counts as 0.
    counts_.uiCommands = frame.ui ? static_cast<int>(frame.ui->commands.size()) : 0;
    counts_.overlayCommands = static_cast<int>(frame.overlay.commands.size());
    counts_.postProcess = frame.postProcess;
}

}  // namespace platform
