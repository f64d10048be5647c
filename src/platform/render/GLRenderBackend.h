#pragma once
// The OpenGL backend: a depth map of the shadow casters seen from the light, then (with fog)
// a sky that fades into the fog at the horizon, lit meshes (one directional light with a
// filtered shadow, a sky/ground ambient hemisphere, linear fog), transparent meshes far to
// near, lines and particles as blended camera-facing quads, post-processing as a full-screen
// grading pass (with the profile's slow-motion mood at the frame's time scale), then the UI list and the engine overlay
// in screen pixels with alpha blending (the UI is not graded, as a screen overlay should not be). The 3D frame is drawn
// at the Screen size and scaled to the output (window) size when they differ.
//
// Targets OpenGL 3.3 core; the shaders' version line is the only change for GLES 3.0. Create
// it with the context current; destroy it before the context goes.
#include <memory>

#include "platform/render/RenderBackend.h"

namespace platform {

class GLRenderBackend : public RenderBackend {
public:
    GLRenderBackend();
    ~GLRenderBackend() override;

    // False when the shaders did not build (logged); Draw then only clears.
    bool Ok() const;
    const char* Name() const override { return "gl"; }
    // The pixel size of the default framebuffer; 0 means "the frame's size".
    void SetOutputSize(int width, int height);
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
