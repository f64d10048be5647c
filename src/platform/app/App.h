#pragma once
// The running game process: owns the engine, the SDL window and its GL context (or none when
// headless), loads the start scene, runs the frame loop until a limit or a quit, and writes
// the screenshot and the report. Windowed runs use the real clock paced to the frame-rate
// target; headless runs use the virtual clock as fast as they can.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/app/AppOptions.h"

namespace platform {

class Engine;

struct AutoplayRequest {
    int stageFirst = 0, stageLast = 0;  // 0 = no range given
    bool neverTap = false;              // the bot never shoots
    double reactionSeconds = 0.2;       // real seconds the laser lies on an enemy before a tap
    double missRate = 0;                // probability (0..1) that a shot of the bot goes off the enemy
    bool shop = false;                  // after each win the bot buys the cheapest affordable item
};

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Returns the process exit code: 0; 1 when a requested screenshot or report could not be
    // written; 2 when the asset root is not a folder or the command line cannot run; 4 when the
    // content is broken beyond going on (Application::Fail; the start scene cannot be loaded).
    int Run();

    // Hooks the game executable installs before Run().
    // After the start scene is in place.
    std::function<void(Engine&)> onSceneLoaded;
    // With --autoplay; without it the run says autoplay is not available.
    std::function<void(Engine&, const AutoplayRequest&)> onAutoplay;

    // A named section of the --report file, filled when the report is written.
    static void AddReportSection(const std::string& name, std::function<nlohmann::json()> section);

    // The start scene template file under an asset root.
    static std::filesystem::path StartScenePath(const std::filesystem::path& assetRoot);
    // Instantiates the start scene: the template's root children become root objects (the
    // root itself is only a container, destroyed at the end of the first frame). Overrides
    // apply to the stored template first, so creation hooks already see them. False (logged)
    // when the file is missing or invalid.
    static bool LoadStartScene(Engine& engine, const std::filesystem::path& file,
                               const std::vector<SceneOverride>& overrides);

    Engine* GetEngine() const { return engine_.get(); }

    // The browser build: the report of the running game so far ("" when none runs).
    static std::string BrowserReport();

private:
    struct Window;
    struct Loop;
    // Run() in three parts: everything before the first frame (false with the exit code when
    // the run cannot start), one frame (false when the run ends instead), and the summary.
    bool Start(int& exitCode);
    // Start's pieces: the window's renderer and audio, or a headless run that draws nothing;
    // the bot, when asked for or when there is no display to play on.
    void AttachOutput(bool windowed);
    void StartAutoplay(bool windowed);
    bool Step();
    int Finish();
    bool LimitReached() const;
    // The report of the frames run so far ("" before the start).
    std::string ReportSoFar() const;
    // The browser build: hands Step() to the page's frame loop, and Finish() after the last.
    // False under node (the unit tests built for wasm), where Run() loops as on the desktop.
    bool RunInBrowser();
    static void BrowserFrame(void* app);
    bool OpenWindow();
    void CloseWindow();
    void UpdateScreenSize();
    bool CaptureScreenshot();

    AppOptions options_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Loop> loop_;
    bool screenshotTaken_ = false;
};

}  // namespace platform
