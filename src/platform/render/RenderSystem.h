#pragma once
// The engine-wide renderer: knows the scene's cameras, lights, renderers, volumes and video
// players (each registers when it wakes; handles expire with their components), simulates
// particles after LateUpdate, and in its Render slot gathers one RenderFrame and hands it to
// the backend. The backend is the null one until the app installs a GL backend. The UI list
// comes from a source the UI installs, so this module needs only the UIDrawList contract.
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/render/DrawStatistics.h"
#include "platform/render/RenderBackend.h"
#include "platform/scene/Object.h"

namespace platform {

class Camera;
class Light;
class Renderer;
class RenderSettings;
class PostProcessVolume;
class VideoPlayer;
class ParticleSystem;

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    // The current engine's render system (created on first use); nullptr without an engine.
    static RenderSystem* Current();

    int Order() const override { return 1000; }
    void AfterLateUpdate() override;
    void Render() override;
    void Shutdown() override;

    // nullptr restores the null backend. Replacing a GL backend must happen while its context
    // is current (the old backend frees its GL objects in its destructor).
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *backend_; }

    // Called in the Render slot before drawing; returns the UI's list for this frame or null.
    void SetUIDrawListSource(std::function<const UIDrawList*()> source) { uiSource_ = std::move(source); }

    // The frame handed to the backend most recently.
    const RenderFrame& LastFrame() const { return frame_; }

    // Registration (components call these when they wake).
    void Add(Renderer* r);
    void Add(Camera* c);
    void Add(Light* l);
    void Add(RenderSettings* s);
    void Add(PostProcessVolume* v);
    void Add(VideoPlayer* v);
    const std::vector<Ref<Camera>>& Cameras() const { return cameras_; }
    const std::vector<Ref<RenderSettings>>& Settings() const { return settings_; }

    // Builds the frame the backend would get now (Render does this, then draws).
    void BuildFrame(RenderFrame& frame);

    // Off: Render builds and draws nothing (a headless run, where no one sees the frame);
    // particles and trails still simulate, so effects age the same either way.
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool Drawing() const { return drawing_; }

    // The mesh draws of each frame are counted while drawing; with counting on, also while not
    // drawing, by the same culling that builds a frame (so a headless run counts what a window
    // would draw) but without building it.
    void SetCounting(bool counting) { counting_ = counting; }
    DrawCounts CountDraws();
    const DrawCounts& LastDrawCounts() const { return lastCounts_; }
    const DrawStatistics& Statistics() const { return statistics_; }
    void ResetDrawStatistics() { statistics_ = {}; }

    // Shakes the drawn view for `seconds` of real time, up to `amplitude` world units across
    // the screen, easing out. Only the view handed to the backend moves: the camera's
    // transform, aiming and everything the game reads stay where they are. A stronger or
    // longer shake replaces a weaker one still running.
    void ShakeCamera(float amplitude, float seconds);
    // The view offset now, along the camera's right and up axes (zero when still).
    Vec2 ShakeOffset() const;

private:
    void Compact();
    // The frame's screen, environment, light and view; the main camera, or nullptr without one.
    Camera* SetView(RenderFrame& frame);

    std::unique_ptr<RenderBackend> backend_;
    std::function<const UIDrawList*()> uiSource_;
    RenderFrame frame_;
    std::vector<Ref<Renderer>> renderers_;
    // The particle systems and trails among renderers_, in the same order: the ones that
    // simulate after LateUpdate.
    std::vector<Ref<Renderer>> simulated_;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<RenderSettings>> settings_;
    std::vector<Ref<PostProcessVolume>> volumes_;
    std::vector<Ref<VideoPlayer>> videos_;
    bool drawing_ = true;
    bool counting_ = false;
    DrawCounts lastCounts_;
    DrawStatistics statistics_;
    float shakeAmplitude_ = 0, shakeSeconds_ = 0;
    double shakeStart_ = 0;  // real seconds
};

}  // namespace platform
