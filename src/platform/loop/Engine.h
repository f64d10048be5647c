#pragma once
// The frame loop and the services of one running game: scene, clock, tasks, tweens, input,
// resources, preferences and HTTP. One engine is current at a time (the app's, or a test's);
// static facades (Time, Input, Tweens, ...) read it.
//
// Frame order: time update (systems' BeginFrame), input, start hooks, physics steps (at most
// maxStepsPerFrame, the rest of the backlog dropped; each: start hooks, FixedUpdate, systems'
// simulation, their callbacks, physics-step waits), start hooks, Update, tweens, task waits,
// animation pass (IK hooks), start hooks, LateUpdate, systems' AfterLateUpdate, deferred
// destruction, UI and rendering.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/loop/Time.h"
#include "platform/math/Random.h"

namespace platform {

class Scene;
class TaskScheduler;
class TweenManager;
class Input;
class Resources;
class Prefs;
class Http;

// An engine-wide part driven by the loop (physics, animation, audio, rendering). Created on
// first use by GetSystem<T>(); destroyed with the engine, after the scene.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Order among systems in each slot (lower first).
    virtual int Order() const { return 0; }
    virtual void BeginFrame() {}
    // Once per physics step; AfterSimulate runs once every system has simulated the step.
    virtual void Simulate(float /*stepSeconds*/) {}
    virtual void AfterSimulate() {}
    virtual void AnimationPass(float /*deltaSeconds*/) {}
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    // Called before the scene is torn down at shutdown.
    virtual void Shutdown() {}
};

struct EngineConfig {
    std::filesystem::path assetRoot;  // holds Resources/, StreamingAssets/, Scenes/
    std::filesystem::path dataDir;    // prefs.json lives here
    // Each frame lasts virtualFrameSeconds of real time instead of the wall clock's.
    bool virtualClock = true;
    double virtualFrameSeconds = 1.0 / 30.0;
    uint64_t seed = 1;  // seed of the engine's random source
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    // Unique for every engine made in this process.
    uint64_t Id() const { return id_; }

    Scene& GetScene() { return *scene_; }
    TaskScheduler& Tasks() { return *tasks_; }
    TweenManager& Tweens() { return *tweens_; }
    Input& GetInput() { return *input_; }
    Resources& GetResources() { return *resources_; }
    Prefs& GetPrefs() { return *prefs_; }
    Http& GetHttp() { return *http_; }
    Random& GetRandom() { return random_; }
    const EngineConfig& Config() const { return config_; }

    template <class T>
    T& GetSystem() {
        if (EngineSystem* s = FindSystem(typeid(T))) return static_cast<T&>(*s);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddSystem(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() {
        return static_cast<T*>(FindSystem(typeid(T)));
    }

    // Runs one frame. With the virtual clock the frame lasts virtualFrameSeconds of real
    // time; otherwise the real time since the previous frame (1/30 s for the first). While
    // the application is paused a frame lasts 0 s.
    void Frame();
    // Both stop early once a quit has been requested.
    void RunFrames(int count);
    // Frames until `seconds` of game time have passed (at most `maxFrames`).
    void RunGameSeconds(double seconds, int maxFrames = 1000000);
    // Real seconds to use for the next frame (virtual clock only), e.g. to simulate a slow device.
    void SetVirtualFrameSeconds(double seconds) { config_.virtualFrameSeconds = seconds; }

    // Time state (Time reads these). Seconds throughout.
    float deltaTime = 0;          // scaled; the step length during a physics step
    float unscaledDeltaTime = 0;  // this frame's real length, uncapped
    float timeScale = 1;
    float fixedDeltaTime = Time::PHYSICS_STEP_SECONDS;  // game seconds per physics step
    float maximumDeltaTime = 0.33333334f;               // cap on a frame's real length before scaling
    double gameTime = 0;
    double fixedTime = 0;  // game time the physics steps have reached
    double realTime = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    int maxStepsPerFrame = 100;  // physics steps in one frame; past it the backlog is dropped
    int targetFrameRate = -1;    // frames per second the windowed app paces to; <= 0: its default

    // Application pause and quit.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return paused_; }
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Optional; called first thing in every Frame(), before the clock advances. (The app
    // polls its window's events and presents around Frame() itself.)
    std::function<void()> onBeforeFrame;

private:
    EngineSystem* FindSystem(std::type_index type);
    void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system);
    // A snapshot that stays valid while it is walked: a system may be created meanwhile,
    // which makes a new list instead of changing this one. Shared, so a walk copies nothing.
    std::shared_ptr<const std::vector<EngineSystem*>> SortedSystems() const { return sorted_; }

    EngineConfig config_;
    uint64_t id_ = 0;
    Engine* previous_ = nullptr;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TaskScheduler> tasks_;
    std::unique_ptr<TweenManager> tweens_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    std::shared_ptr<const std::vector<EngineSystem*>> sorted_ =
        std::make_shared<const std::vector<EngineSystem*>>();  // systems_ by Order()
    std::unique_ptr<Scene> scene_;
    Random random_;
    std::chrono::steady_clock::time_point lastFrame_;
    bool started_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
};

}  // namespace platform
