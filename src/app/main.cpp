// The slowfire executable: reads the command line, registers the component types, and runs
// the start scene windowed or headless.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameReport.h"
#include "app/RegisterComponents.h"
#include "flow/StageCheck.h"
#include "platform/app/App.h"
#include "platform/app/AppOptions.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"

int main(int argc, char** argv) {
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
    // On the heap: in the browser, main() never returns and its stack is reused while the page
    // runs the frame loop.
    auto app = std::make_unique<platform::App>(parsed.options);
    AddGameReportSection();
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
    return app->Run();
}
