// Frame cost of the headless loop: an empty scene, and a loaded stage with its services.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/RegisterComponents.h"
#include "flow/GameManager.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/render/RegisterRender.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RegisterUI.h"
#include "screens/UIManager.h"

namespace {

platform::EngineConfig Config() {
    platform::EngineConfig cfg;
    cfg.assetRoot = SLOWFIRE_SOURCE_ASSETS;
    cfg.dataDir = std::filesystem::temp_directory_path() / "slowfire-bench";
    return cfg;
}

// The engine is built before the timed loop, so only the frames themselves are measured.
void EmptyFrame(benchmark::State& state) {
    platform::Engine engine(Config());
    for (auto _ : state) engine.Frame();
}
BENCHMARK(EmptyFrame);

void StageFrame(benchmark::State& state) {
    platform::Log::SetEchoInfo(false);
    RegisterAllComponents();
    platform::Engine engine(Config());
    platform::SceneObject* services = engine.GetScene().CreateObject("Services");
    services->AddComponent<UIManager>();
    GameManager* gm = services->AddComponent<GameManager>();
    // The services get one frame before the stage is requested. The 120 frames after LoadStage run
    // untimed, which keeps the loading and the first moments of the stage out of the result.
    engine.RunFrames(1);
    gm->LoadStage(1);
    engine.RunFrames(120);
    // The iterations continue one running stage instead of reloading it, so its state moves on
    // from frame to frame.
    for (auto _ : state) engine.Frame();
}
BENCHMARK(StageFrame);

}  // namespace

BENCHMARK_MAIN();
