/*
 * Owns the services of one running game and drives them through a fixed sequence per frame: time,
 * input, physics steps, updates, tweens, tasks, animation, destruction and rendering. A global
 * pointer names the current engine, and the static Time functions read their values through it, so
 * they need an engine to exist. Scene callbacks tie lifetimes together by stopping the tasks and
 * tweens of objects that go away.
 */
#include "platform/loop/Engine.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/device/Input.h"
#include "platform/io/Http.h"
#include "platform/io/Prefs.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/loop/TaskScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace platform {
namespace {
Engine* gCurrent = nullptr;
}

Resources* CurrentResources() { return gCurrent ? &gCurrent->GetResources() : nullptr; }

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    static std::atomic<uint64_t> nextId{1};
    id_ = nextId++;
    // Remembered so that the destructor can hand the role back; engines may therefore nest, the
    // inner one destroyed first.
    previous_ = gCurrent;
    gCurrent = this;
    resources_ = std::make_unique<Resources>(config_.assetRoot);
    prefs_ = std::make_unique<Prefs>(config_.dataDir / "prefs.json");
    http_ = std::make_unique<Http>();
    input_ = std::make_unique<Input>();
    // The clock functions read this engine's fields at each call, so tasks see the current values
    // rather than those at construction.
    tasks_ = std::make_unique<TaskScheduler>(
        TaskScheduler::Clock{[this] { return gameTime; }, [this] { return realTime; }, [this] { return frameCount; },
                             [this] { return fixedStepCount; }});
    tweens_ = std::make_unique<TweenManager>();
    scene_ = std::make_unique<Scene>();
    scene_->onHidden = [this](SceneObject& o) { tasks_->StopAllUnder(o); };
    scene_->onComponentGone = [this](Component& c) {
        tasks_->StopAllOf(c);
        tweens_->Kill(&c);
    };
}

// Teardown runs while everything still exists: systems shut down first, then objects, tasks and
// tweens are stopped. The scene is released before tasks_ and tweens_ because its callbacks use
// both.
Engine::~Engine() {
    // Code run during teardown may ask for the current engine and must find this one.
    gCurrent = this;
    const auto shuttingDown = SortedSystems();
    for (EngineSystem* s : *shuttingDown) s->Shutdown();
    scene_->DestroyAll();
    tasks_->StopAll();
    tweens_->KillAll();
    scene_.reset();
    // Systems go after the scene: components unregister from them while being destroyed.
    sorted_ = std::make_shared<const std::vector<EngineSystem*>>();
    while (!systems_.empty()) systems_.pop_back();
    tasks_.reset();
    tweens_.reset();
    http_.reset();
    gCurrent = previous_;
}

Engine* Engine::Current() { return gCurrent; }

// Matches the exact type the system was registered under; asking for its base class finds nothing
// unless it was registered as that.
EngineSystem* Engine::FindSystem(std::type_index type) {
    for (auto& [t, s] : systems_)
        if (t == type) return s.get();
    return nullptr;
}

// Builds a new sorted list instead of editing the shared one, so a loop in Frame that holds the
// old list stays valid when a system is added from inside it. The new system joins at the next
// pass that fetches the list. Equal Order() values keep the order of registration.
void Engine::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
    systems_.emplace_back(type, std::move(system));
    auto sorted = std::make_shared<std::vector<EngineSystem*>>();
    for (auto& [t, s] : systems_) sorted->push_back(s.get());
    std::stable_sort(sorted->begin(), sorted->end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
    sorted_ = std::move(sorted);
}

void Engine::Frame() {
    Engine* prev = gCurrent;
    gCurrent = this;
    if (onBeforeFrame) onBeforeFrame();

    // 1. Time.
    double raw;
    if (config_.virtualClock) {
        raw = config_.virtualFrameSeconds;
    } else {
        auto now = std::chrono::steady_clock::now();
        // The first frame has no earlier timestamp, so it counts as 1/30 s.
        raw = started_ ? std::chrono::duration<double>(now - lastFrame_).count() : 1.0 / 30.0;
        lastFrame_ = now;
    }
    started_ = true;
    // lastFrame_ has still moved on above, so the first frame after a pause does not see the whole
    // pause as one long delta.
    if (paused_) raw = 0;  // time spent paused does not count
    ++frameCount;
    realTime += raw;
    unscaledDeltaTime = static_cast<float>(raw);
    // The cap applies before the scale. With a maximum of 0.1 and a scale of 2, a 0.5 s stall adds
    // 0.2 s of game time, while realTime moves by the full 0.5.
    const double dt = std::min(raw, static_cast<double>(maximumDeltaTime)) * timeScale;
    deltaTime = static_cast<float>(dt);
    gameTime += dt;
    resources_->BeginFrame(frameCount);
    const auto systems = SortedSystems();
    for (EngineSystem* s : *systems) s->BeginFrame();

    // 2. Input.
    input_->BeginFrame();

    // 3-4. Start hooks and physics steps.
    scene_->FlushStarts();
    int steps = 0;
    const float frameDelta = deltaTime;
    // timeScale is tested again before each step, so a hook that sets it to 0 stops the remaining
    // steps of this frame.
    while (timeScale > 0 && steps < maxStepsPerFrame) {
        const double step = std::max(static_cast<double>(fixedDeltaTime), 0.0001);
        // The tolerance absorbs float rounding of the step length over many steps.
        if (fixedTime + step > gameTime + 1e-6) break;
        // With a step of 0.02 and game time going from 0 to 0.05, two steps run and fixedTime
        // stops at 0.04; the missing 0.01 carries over to the next frame.
        fixedTime += step;
        ++fixedStepCount;
        ++steps;
        inFixedStep = true;
        // Code run within the step sees the step length as its delta; the frame's own value is put
        // back after the step.
        deltaTime = static_cast<float>(step);
        scene_->FlushStarts();
        scene_->CallFixedUpdate();
        const auto simulating = SortedSystems();
        for (EngineSystem* s : *simulating) s->Simulate(static_cast<float>(step));
        const auto afterSimulate = SortedSystems();
        for (EngineSystem* s : *afterSimulate) s->AfterSimulate();
        tasks_->ResumeFixedWaits();
        inFixedStep = false;
        deltaTime = frameDelta;
    }
    if (steps >= maxStepsPerFrame) fixedTime = gameTime;  // drop the backlog instead of spiralling

    // 5. Update, then tweens.
    scene_->FlushStarts();
    // Updates come before tweens, tasks and animation, so a tween or task started here can already
    // advance in this frame.
    scene_->CallUpdate();
    tweens_->Update(deltaTime, unscaledDeltaTime);

    // 6. Tasks.
    tasks_->ResumeFrameWaits();

    // 7. Animation.
    const auto animating = SortedSystems();
    for (EngineSystem* s : *animating) s->AnimationPass(deltaTime);

    // 8. LateUpdate.
    scene_->FlushStarts();
    scene_->CallLateUpdate();
    const auto afterLate = SortedSystems();
    for (EngineSystem* s : *afterLate) s->AfterLateUpdate();

    // 9. Deferred destruction.
    scene_->ProcessDestroys(gameTime);

    // 10. UI and rendering.
    const auto rendering = SortedSystems();
    for (EngineSystem* s : *rendering) s->Render();
    // An engine that was current before the call becomes current again. With none, this one stays,
    // so Time works between frames.
    gCurrent = prev ? prev : this;
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunGameSeconds(double seconds, int maxFrames) {
    const double end = gameTime + seconds;
    // The tolerance avoids an extra frame when summed deltas end a hair short of the target.
    // maxFrames ends the loop when game time stands still, as it does while paused or at a time
    // scale of 0.
    for (int i = 0; i < maxFrames && gameTime + 1e-9 < end && !quitRequested_; ++i) Frame();
}

void Engine::SetApplicationPaused(bool paused) {
    // Repeating the same state does nothing, so components are told once per change.
    if (paused_ == paused) return;
    paused_ = paused;
    Engine* prev = gCurrent;
    gCurrent = this;
    scene_->CallApplicationPause(paused);
    gCurrent = prev ? prev : this;
}

// Time facade.
static Engine& E() { return *Engine::Current(); }
float Time::DeltaTime() { return E().deltaTime; }
float Time::UnscaledDeltaTime() {
    Engine& e = E();
    // Converts the step to real seconds: a 0.02 step at a time scale of 0.5 covers 0.04 s. A hook
    // may have set the scale to 0 during the step, hence the guard against dividing by it.
    if (e.inFixedStep) return e.timeScale > 0 ? e.fixedDeltaTime / e.timeScale : 0.0f;
    return e.unscaledDeltaTime;
}
float Time::TimeScale() { return E().timeScale; }
void Time::SetTimeScale(float scale) {
    // The second test is true only for NaN. Refused values leave the old scale in place.
    if (scale < 0 || scale != scale) return;
    E().timeScale = std::min(scale, 100.0f);
}
float Time::FixedDeltaTime() { return E().fixedDeltaTime; }
// The floor matches the one in Frame and keeps the step above zero, without which fixedTime would
// not advance.
void Time::SetFixedDeltaTime(float seconds) { E().fixedDeltaTime = std::max(seconds, 0.0001f); }
double Time::GameTime() { return E().inFixedStep ? E().fixedTime : E().gameTime; }
double Time::RealTime() { return E().realTime; }
uint64_t Time::FrameCount() { return E().frameCount; }
uint64_t Time::FixedStepCount() { return E().fixedStepCount; }
bool Time::InFixedStep() { return E().inFixedStep; }
float Time::MaximumDeltaTime() { return E().maximumDeltaTime; }

}  // namespace platform
