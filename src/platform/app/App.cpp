#include "platform/app/App.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/app/InputScript.h"
#include "platform/app/PngFile.h"
#include "platform/app/RunReport.h"
#include "platform/app/SdlEvents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Screen.h"
#include "platform/io/Prefs.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

constexpr int kDefaultWidth = 540, kDefaultHeight = 960;
[[maybe_unused]] constexpr int kDefaultFrameRate = 30;  // paces windowed desktop runs
constexpr int kProgressEvery = 300;
constexpr int kAllStages = 20;

// Real time from SIGINT or SIGTERM to the end of the process when the frame under way (or the
// shutdown after it) does not come back by then.
constexpr auto kInterruptGrace = std::chrono::milliseconds(700);

std::atomic<bool> gInterrupted{false};
std::atomic<int> gSignal{0};
extern "C" void OnInterrupt(int sig) {
    gSignal = sig;
    gInterrupted = true;
}

// The loop sees an interrupt between frames only. A frame that does not return (content that
// makes it run for minutes) or a shutdown that hangs must not keep the process: once the flag
// is up the watchdog gives them the grace, then ends the process as the signal would. The
// preferences store writes a temporary file and renames it, so a save cut short leaves the old
// store or the new one.
[[maybe_unused]] void StartInterruptWatchdog() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            while (!gInterrupted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(kInterruptGrace);
            std::_Exit(128 + gSignal.load());
        }).detach();
    });
}

// Flushed per line, because stdout to a pipe or file is block-buffered and progress would
// otherwise show up late.
void Notice(const std::string& text) {
    std::fprintf(stdout, "slowfire: %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Fixed(double v, int digits = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

// Exists only with a live window and context. The backend pointer stays null until Run hands a
// backend to the render system.
struct App::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLRenderBackend* backend = nullptr;  // owned by the render system
    SdlEventTranslator events;
    PointerMapping mapping;
};

App::App(AppOptions options) : options_(std::move(options)) {}

// Either pointer may be null here, since Run can return before the engine is built and a headless
// run has no window.
App::~App() {
    // GL objects go while the context still exists, the engine after the window.
    if (engine_ && window_) engine_->GetSystem<RenderSystem>().SetBackend(nullptr);
    CloseWindow();
    engine_.reset();
}

void App::AddReportSection(const std::string& name, std::function<nlohmann::json()> section) {
    ReportSections::Add(name, std::move(section));
}

std::filesystem::path App::StartScenePath(const std::filesystem::path& assetRoot) {
    return assetRoot / "Scenes" / "Start.json";
}

bool App::LoadStartScene(Engine& engine, const std::filesystem::path& file,
                         const std::vector<SceneOverride>& overrides) {
    std::optional<std::string> text = ReadRegularFile(file, "start scene");
    if (!text) {
        Log::Error("start scene: cannot read " + file.string());
        return false;
    }
    std::shared_ptr<Template> tpl = Template::FromJson(*text, "Scenes/Start");
    if (!tpl || !tpl->Root()) {
        Log::Error("start scene: " + file.string() + " is not a scene template");
        return false;
    }
    for (const SceneOverride& o : overrides)
        if (int n = ApplySceneOverride(*tpl->Root(), o))
            Notice("--set " + o.text + ": set on " + std::to_string(n) + " component(s)");

    // One instantiation keeps references between the scene's objects; the container root is
    // then dissolved so the scene's objects are roots, as in a loaded scene.
    Scene& scene = engine.GetScene();
    SceneObject* container = scene.Instantiate(*tpl);
    if (!container) return false;
    std::vector<Transform*> children;
    for (const auto& c : container->Children()) children.push_back(&c->GetTransform());
    for (Transform* t : children) t->SetParent(nullptr, true);
    scene.Destroy(container);
    return true;
}

bool App::OpenWindow() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Notice(std::string("no display (") + SDL_GetError() + "), running headless");
        return false;
    }
    // SDL falls back to its offscreen driver without a display; that is "no display" unless
    // the offscreen driver was asked for explicitly.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    const std::string d = driver ? driver : "";
    if ((d == "offscreen" || d == "dummy") && !(wanted && d == wanted)) {
        Notice("no display, running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    auto w = std::make_unique<Window>();
    w->window = SDL_CreateWindow("Slowfire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                 kDefaultHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window) w->context = SDL_GL_CreateContext(w->window);
    if (!w->window || !w->context) {
        Notice(std::string("cannot open a GL 3.3 window (") + SDL_GetError() + "), running headless");
        if (w->window) SDL_DestroyWindow(w->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    SDL_GL_SetSwapInterval(0);
    window_ = std::move(w);
    return true;
}

// Does nothing without a window, which keeps SDL_QuitSubSystem paired with the init in OpenWindow.
void App::CloseWindow() {
    if (!window_) return;
    if (window_->context) SDL_GL_DeleteContext(window_->context);
    if (window_->window) SDL_DestroyWindow(window_->window);
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Needs window_->backend to be set. The drawable size is in pixels and the window size in window
// units; on a high-DPI display a 540-wide window may have 1080 pixels, so the pointer mapping
// needs both.
void App::UpdateScreenSize() {
    if (!window_) return;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_->window, &dw, &dh);
    SDL_GetWindowSize(window_->window, &ww, &wh);
    Screen::SetSize(dw, dh);
    window_->backend->SetOutputSize(dw, dh);
    window_->mapping.windowWidth = ww;
    window_->mapping.windowHeight = wh;
}

bool App::CaptureScreenshot() {
    // Set before any check, so a capture that fails inside the loop is not tried again after it.
    screenshotTaken_ = true;
    if (!window_) {
        Log::Error("--screenshot: no window in a headless run, nothing to capture");
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!engine_->GetSystem<RenderSystem>().Backend().ReadPixels(w, h, rgba)) {
        Log::Error("--screenshot: the frame could not be read back");
        return false;
    }
    if (!WritePng(options_.screenshot, w, h, rgba)) return false;
    Notice("screenshot " + std::to_string(w) + "x" + std::to_string(h) + " written to " + options_.screenshot.string());
    return true;
}

// What the frame loop reads between frames. It lives in the App, not on Run()'s stack: in the
// browser the loop is driven by the page after Run() has returned to it.
struct App::Loop {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<InputPlayer> inputPlayer;
    bool windowed = false;
    bool wantAutoplay = false;
    void (*previousInt)(int) = SIG_DFL;
    void (*previousTerm)(int) = SIG_DFL;
    RunSummary summary;
    Clock::time_point runStart;
    // The --seconds clock: game time, plus the real length of every frame in which game time
    // stands still (the application in the background, time scale 0), so a run that ends
    // paused still reaches its limit.
    double limitClock = 0;
    bool screenshotOk = true;
    // The input script's clock: real seconds since start, running on while the application
    // is paused (the engine's real time stops then), so a resume can be scripted.
    double inputClock = 0;
    Clock::time_point lastFrameStart;
};

bool App::LimitReached() const {
    const Engine& engine = *engine_;
    if (options_.frames >= 0 && engine.frameCount >= static_cast<unsigned long long>(options_.frames)) return true;
    if (options_.seconds > 0 && loop_->limitClock + 1e-9 >= options_.seconds) return true;
    return false;
}

std::string App::ReportSoFar() const {
    if (!loop_ || !engine_) return "";
    RunSummary summary = loop_->summary;
    summary.frames = engine_->frameCount;
    summary.gameSeconds = engine_->gameTime;
    return BuildReport(summary);
}

int App::Run() {
    int exitCode = 0;
    if (!Start(exitCode)) return exitCode;
#ifdef __EMSCRIPTEN__
    if (RunInBrowser()) return 0;  // the page drives the frames from here on
#endif
    while (Step()) {}
    return Finish();
}

void App::AttachOutput(bool windowed) {
    RenderSystem& render = engine_->GetSystem<RenderSystem>();
    if (windowed) {
        auto backend = std::make_unique<GLRenderBackend>();
        window_->backend = backend.get();
        render.SetBackend(std::move(backend));
        UpdateScreenSize();
        AudioSystem::UseDevice(true);
    } else {
        render.SetDrawing(false);  // nobody sees a headless frame
        // A report still says what a window would draw.
        render.SetCounting(!options_.report.empty());
    }
}

void App::StartAutoplay(bool windowed) {
    AutoplayRequest autoplay{options_.stageFirst, options_.stageLast, options_.autoplayNeverTap,
                             options_.botReactionSeconds, options_.botMiss};
    autoplay.shop = options_.autoplayShop;
    loop_->wantAutoplay = options_.autoplay;
    if (!windowed && !options_.headless && !loop_->wantAutoplay) {
        // A windowed run without a display has nothing to show and nobody to play: the bot plays
        // the whole game with the other options as given, or the input script plays if it has a
        // limit to end on (Start checks that). Only --headless asks for a run with neither.
        if (!loop_->inputPlayer) {
            loop_->wantAutoplay = true;
            autoplay.stageFirst = 1;
            autoplay.stageLast = kAllStages;
            Notice("no display: the bot plays stages 1-" + std::to_string(kAllStages) +
                   " headless (--headless runs without it)");
        }
    }
    if (loop_->wantAutoplay) {
        if (onAutoplay)
            onAutoplay(*engine_, autoplay);
        else
            Notice("autoplay is not available yet; running without it");
    }
}

bool App::Start(int& exitCode) {
    Application::SetDebugBuild(options_.debug);
    Log::SetEchoInfo(options_.debug);

    std::filesystem::path assets =
        options_.assets.empty() ? std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) : options_.assets;
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec)) {
        Log::Error("asset root " + assets.string() + " is not a folder");
        exitCode = 2;
        return false;
    }
    const std::filesystem::path dataDir =
        options_.dataDir.empty() ? Prefs::DefaultDataDir("slowfire") : options_.dataDir;
    loop_ = std::make_unique<Loop>();
    Loop& loop = *loop_;
    // A bad script refuses the run before anything starts.
    if (!options_.input.empty()) {
        InputScript script = InputScript::Load(options_.input);
        if (!script.Ok()) {
            Log::Error("--input " + script.error);
            exitCode = 2;
            return false;
        }
        loop.inputPlayer = std::make_unique<InputPlayer>(std::move(script.events));
    }

    const bool windowed = !options_.headless && OpenWindow();
    loop.windowed = windowed;
    if (!windowed && !options_.headless && !options_.autoplay && loop.inputPlayer && options_.frames < 0 &&
        options_.seconds <= 0) {
        Log::Error("no display: an --input run without a window never ends; add --seconds S or --frames N");
        exitCode = 2;
        return false;
    }
    EngineConfig config;
    config.assetRoot = assets;
    config.dataDir = dataDir;
    config.virtualClock = !windowed || options_.virtualClock;
    config.seed = options_.seedGiven
                      ? options_.seed
                      : static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    engine_ = std::make_unique<Engine>(config);
    Engine& engine = *engine_;
    AttachOutput(windowed);
    Notice(std::string(windowed ? "windowed " : "headless ") + std::to_string(Screen::Width()) + "x" +
           std::to_string(Screen::Height()) + ", assets " + assets.string() + ", data " + dataDir.string());

    if (!LoadStartScene(engine, StartScenePath(assets), options_.overrides))
        Application::Fail("the start scene " + StartScenePath(assets).string() + " cannot be loaded");
    else if (onSceneLoaded)
        onSceneLoaded(engine);
    StartAutoplay(windowed);

    // In a window too: SDL's own handlers only queue a quit event, which a long frame never reads.
    gInterrupted = false;
    loop.previousInt = std::signal(SIGINT, OnInterrupt);
    loop.previousTerm = std::signal(SIGTERM, OnInterrupt);
#ifndef __EMSCRIPTEN__
    StartInterruptWatchdog();  // a page has no threads and no signals to wait for
#endif

    loop.summary.mode = windowed ? "windowed" : "headless";
    loop.summary.seed = config.seed;
    loop.runStart = Loop::Clock::now();
    loop.screenshotOk = options_.screenshot.empty();
    loop.lastFrameStart = Loop::Clock::now();
    return true;
}

bool App::Step() {
    using Clock = Loop::Clock;
    Loop& loop = *loop_;
    Engine& engine = *engine_;
    if (LimitReached() || engine.QuitRequested() || gInterrupted) return false;
    const bool windowed = loop.windowed;
    const auto frameStart = Clock::now();
    // Real seconds since the previous frame began (the virtual frame when headless).
    const double sincePrevious = windowed ? std::chrono::duration<double>(frameStart - loop.lastFrameStart).count()
                                          : engine.Config().virtualFrameSeconds;
    if (loop.inputPlayer) {
        if (engine.frameCount > 0) loop.inputClock += sincePrevious;
        loop.inputPlayer->Apply(loop.inputClock, engine);
    }
    loop.lastFrameStart = frameStart;
    if (windowed) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            window_->mapping.screenWidth = Screen::Width();
            window_->mapping.screenHeight = Screen::Height();
            if (window_->events.Handle(e, engine, window_->mapping) == SdlEventTranslator::Effect::Resized)
                UpdateScreenSize();
        }
        if (engine.QuitRequested()) return false;
    }
    const double gameTimeBefore = engine.gameTime;
    engine.Frame();
    if (engine.gameTime > gameTimeBefore)
        loop.limitClock += engine.gameTime - gameTimeBefore;
    else
        loop.limitClock += sincePrevious;
    if (windowed) {
        // The back buffer is only defined until the swap: capture the last frame first.
        if (!options_.screenshot.empty() && (LimitReached() || engine.QuitRequested()))
            loop.screenshotOk = CaptureScreenshot();
#ifndef __EMSCRIPTEN__
        SDL_GL_SwapWindow(window_->window);  // the browser presents the canvas itself
#endif
    }
    const auto frameEnd = Clock::now();
    loop.summary.frameMs.Add(std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
    if (!windowed && !loop.wantAutoplay && engine.frameCount % kProgressEvery == 0)
        Notice("frame " + std::to_string(engine.frameCount) + ", " + Fixed(engine.gameTime) + " game s, " +
               Fixed(std::chrono::duration<double>(frameEnd - loop.runStart).count(), 2) + " wall s");
#ifndef __EMSCRIPTEN__
    if (windowed) {
        const int fps = Application::TargetFrameRate() > 0 ? Application::TargetFrameRate() : kDefaultFrameRate;
        std::this_thread::sleep_until(
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
    }
#endif
    return true;
}

int App::Finish() {
    Loop& loop = *loop_;
    Engine& engine = *engine_;
    RunSummary& summary = loop.summary;
    summary.wallSeconds = std::chrono::duration<double>(Loop::Clock::now() - loop.runStart).count();
    summary.frames = engine.frameCount;
    summary.gameSeconds = engine.gameTime;

    if (!screenshotTaken_ && !options_.screenshot.empty()) {
        // Stopped between frames (quit, interrupt, or no frame at all): draw once more.
        if (window_) engine.GetSystem<RenderSystem>().Render();
        loop.screenshotOk = CaptureScreenshot();
    }
    std::signal(SIGINT, loop.previousInt);
    std::signal(SIGTERM, loop.previousTerm);
    bool reportOk = true;
    if (!options_.report.empty()) {
        reportOk = WriteReport(options_.report, summary);
        if (reportOk) Notice("report written to " + options_.report.string());
    }
    const FrameTimePercentiles p = summary.frameMs.Percentiles();
    Notice(std::to_string(summary.frames) + " frames, " + Fixed(summary.gameSeconds) + " game s in " +
           Fixed(summary.wallSeconds, 2) + " wall s (frame p50 " + Fixed(p.p50, 2) + " ms, p99 " + Fixed(p.p99, 2) +
           " ms)");
    if (const std::string failure = Application::Failure(); !failure.empty()) {
        std::fprintf(stderr, "slowfire: cannot go on: %s\n", failure.c_str());
        // A player has no terminal to read: the window says it before it goes (parented to the
        // window where the platform can, on its own otherwise).
        if (window_) {
            const std::string text = "The game's content is broken and it has to close:\n" + failure;
            const char* title = "Slowfire cannot go on";
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), window_->window) != 0 &&
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) != 0)
                Log::Error(std::string("the error box could not be shown: ") + SDL_GetError());
        }
        return 4;
    }
    return loop.screenshotOk && reportOk ? 0 : 1;
}

}  // namespace platform
