/*
 * Drives a platform engine on a virtual clock for tests: the constructor builds it over a
 * temporary data folder, and the stepping helpers advance it frame by frame.
 */
#include "support/TestWorld.h"

#include "platform/device/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

namespace testing_support {

TestWorld::TestWorld(std::filesystem::path assetRoot) {
    platform::EngineConfig cfg;
    cfg.assetRoot = assetRoot.empty() ? std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) : assetRoot;
    cfg.dataDir = data_.Path();
    cfg.virtualClock = true;
    engine_ = std::make_unique<platform::Engine>(cfg);
}

// The engine goes first, while the data folder it was configured with still exists.
TestWorld::~TestWorld() { engine_.reset(); }

platform::Scene& TestWorld::GetScene() { return engine_->GetScene(); }

void TestWorld::Frames(int n) { engine_->RunFrames(n); }

void TestWorld::PhysicsSteps(int n) {
    const uint64_t target = engine_->fixedStepCount + static_cast<uint64_t>(n);
    // The guard ends the loop after 100000 frames, so a step count that stands still cannot hang
    // the test.
    for (int guard = 0; engine_->fixedStepCount < target && guard < 100000; ++guard) engine_->Frame();
}

void TestWorld::GameSeconds(double s) { engine_->RunGameSeconds(s); }

void TestWorld::RealSeconds(double s) {
    const double end = engine_->realTime + s;
    // The 1e-9 slack keeps rounding in the summed time from costing an extra frame.
    for (int guard = 0; engine_->realTime + 1e-9 < end && guard < 1000000; ++guard) engine_->Frame();
}

void TestWorld::Tap(platform::Vec2 p) { engine_->GetInput().Tap(p); }
void TestWorld::Back() { engine_->GetInput().Back(); }

platform::SceneObject* TestWorld::Create(const std::string& name) { return GetScene().CreateObject(name); }

platform::SceneObject* TestWorld::FromJson(const std::string& json) {
    auto t = platform::Template::FromJson(json, "test");
    // Null when the JSON yields no template.
    return t ? GetScene().Instantiate(*t) : nullptr;
}

}  // namespace testing_support
