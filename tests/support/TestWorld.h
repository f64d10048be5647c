#pragma once
// Headless test world: an engine on the virtual clock with a temporary data folder and the
// repository's assets, plus stepping and input helpers.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/loop/Engine.h"
#include "platform/math/Math.h"
#include "support/TempDir.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

namespace testing_support {

class TestWorld {
public:
    // assetRoot defaults to the repository's assets/ folder.
    explicit TestWorld(std::filesystem::path assetRoot = {});
    ~TestWorld();

    platform::Engine& GetEngine() { return *engine_; }
    platform::Scene& GetScene();
    const std::filesystem::path& DataDir() const { return data_.Path(); }

    void Frames(int n = 1);
    // Frames until n more physics steps have run.
    void PhysicsSteps(int n);
    void GameSeconds(double s);
    void RealSeconds(double s);

    // Input for the next frame.
    void Tap(platform::Vec2 screenPosition);
    void Back();

    platform::SceneObject* Create(const std::string& name);
    // Instantiates a template given as JSON text.
    platform::SceneObject* FromJson(const std::string& json);

private:
    TempDir data_;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace testing_support
