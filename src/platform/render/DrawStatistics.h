#pragma once
// How many meshes the renderer draws: per frame and over a run of frames (a stage, say).
#include <cstdint>

namespace platform {

// Mesh draws of one frame: in the view, and into the shadow map.
struct DrawCounts {
    int view = 0, shadow = 0;
};

// Mesh draws over a run of frames (see RenderSystem::ResetDrawStatistics).
struct DrawStatistics {
    uint64_t frames = 0;
    uint64_t view = 0, shadow = 0;  // sums over the frames
    int viewMax = 0, shadowMax = 0;

    void Add(const DrawCounts& c);
    double ViewMean() const { return frames ? static_cast<double>(view) / static_cast<double>(frames) : 0.0; }
    double ShadowMean() const { return frames ? static_cast<double>(shadow) / static_cast<double>(frames) : 0.0; }
};

}  // namespace platform
