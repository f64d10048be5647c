// The slowfire executable: reads the command line, registers the component types, and runs
// the start scene windowed or headless.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameReport.h"
#include "app/RegisterComponents.h"
#include "flow/LoadManager.h"
#include "flow/StageCheck.h"
#include "platform/app/App.h"
#include "platform/app/AppOptions.h"
#include "platform/device/Screen.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Font.h"
#include "screens/UIManager.h"

int main(int argc, char** argv) {
    // For scripts/bench: the monotonic clock at main's entry, so exec to main can be timed.
    if (std::getenv("SLOWFIRE_PRINT_MAIN_CLOCK")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::ParsedCommandLine parsed = platform::ParseCommandLine(args);
    if (!parsed.Ok()) {
        std::fprintf(stderr, "slowfire: %s\n%s", parsed.error.c_str(), platform::UsageText().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(platform::UsageText().c_str(), stdout);
        return 0;
    }
    RegisterAllComponents();
    if (parsed.options.checkStages) {
        const std::filesystem::path assets =
            parsed.options.assets.empty() ? std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) : parsed.options.assets;
        return StageCheck::Run(assets, parsed.options.stageFiles, std::cout);
    }
    {
        // Every screen is text: without a font the game cannot be played, so it does not start.
        const std::filesystem::path assets =
            parsed.options.assets.empty() ? std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) : parsed.options.assets;
        std::error_code ec;
        platform::Resources resources(assets);
        if (std::filesystem::is_directory(assets, ec) && !platform::Font::LoadDefault(resources)) {
            platform::Log::Error("slowfire: no usable font in " + (assets / "Resources" / "Fonts").string() +
                                 "; cannot start");
            return 1;
        }
    }
    // On the heap: in the browser, main() never returns and its stack is reused while the page
    // runs the frame loop.
    auto app = std::make_unique<platform::App>(parsed.options);
    AddGameReportSection();
    app->onSceneLoaded = [](platform::Engine& engine) {
        // Without these the start-up never begins or never shows a screen: the run would show
        // nothing for ever.
        platform::Scene& scene = engine.GetScene();
        UIManager* ui = scene.FindObjectOfType<UIManager>(true);
        if (!scene.FindObjectOfType<LoadManager>(true))
            platform::Application::Fail("the start scene has no LoadManager");
        else if (!ui)
            platform::Application::Fail("the start scene has no UIManager");
        else if (!ui->canvas)
            platform::Application::Fail("the start scene's UIManager has no UI root (canvas)");
    };
    app->onAutoplay = [](platform::Engine& engine, const platform::AutoplayRequest& request) {
        auto* bot = engine.GetScene().CreateObject("Autoplay")->AddComponent<Autoplay>();
        bot->stageFirst = request.stageFirst;
        bot->stageLast = request.stageLast;
        bot->neverTap = request.neverTap;
        bot->reactionSeconds = request.reactionSeconds;
        bot->shop = request.shop;
        bot->missRate = request.missRate;
        bot->missSeed = engine.GetRandom().SeedValue();
        // The saved level is set before the screen layer reads the record, so the run starts
        // on the first stage asked for and goes on along the normal road.
        if (request.stageFirst > 0) Autoplay::SetStartLevel(request.stageFirst);
    };
    const int status = app->Run();
    // A bot run over content that cannot be built has not played the game.
    if (status == 0 && Autoplay::AnyStageErrored()) return 3;
    return status;
}
