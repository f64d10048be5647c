#pragma once
// The frame loop and the services of one running game: scene, clock, tasks, tweens, input,
// resources, preferences and HTTP. One engine is current at a time (the app's, or a test's);
// static facades (Time, Input, Tweens, ...) read it.
//
// Frame order: time update, input, start hooks, physics steps (each: start hooks,
// FixedUpdate, systems' simulation, their callbacks, physics-step waits), start hooks,
// Update, tweens, task waits, animation pass (IK hooks), start hooks, LateUpdate, deferred
// destruction, UI and rendering.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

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
    std::filesystem::path dataDir;    // preferences file lives here
    bool virtualClock = true;
    double virtualFrameSeconds = 1.0 / 30.0;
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
    // time; otherwise the real time since the previous frame.
    void Frame();
    void RunFrames(int count);
    // Frames until `seconds` of game time have passed (at most `maxFrames`).
    void RunGameSeconds(double seconds, int maxFrames = 1000000);
    // Real seconds to use for the next frame (virtual clock only), e.g. to simulate a slow device.
    void SetVirtualFrameSeconds(double seconds) { config_.virtualFrameSeconds = seconds; }

    // Time state (Time reads these).
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.33333334f;
    double gameTime = 0;
    double fixedTime = 0;
    double realTime = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    int maxStepsPerFrame = 100;
    int targetFrameRate = -1;

    // Application pause and quit.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return paused_; }
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Hooks the app installs: sampling real input before each frame, presenting after it.
    std::function<void()> onBeforeFrame;

private:
    EngineSystem* FindSystem(std::type_index type);
    void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system);
    std::vector<EngineSystem*> SortedSystems();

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
    std::vector<EngineSystem*> sorted_;  // systems_ by Order()
    std::unique_ptr<Scene> scene_;
    std::chrono::steady_clock::time_point lastFrame_;
    bool started_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
};

}  // namespace platform
