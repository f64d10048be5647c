/*
 * Drives the engine's pause switch by hand and checks who hears of it and what happens to game
 * time. A probe component logs each callback, so the test can compare the whole sequence for a
 * live, a disabled and an inactive object.
 */
#include <gtest/gtest.h>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

class PauseProbe : public Component {
public:
    std::vector<bool> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

TEST(ApplicationPause, ReachesActiveEnabledComponentsOncePerChange) {
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    auto* live = world.Create("Live")->AddComponent<PauseProbe>();
    auto* disabled = world.Create("Disabled")->AddComponent<PauseProbe>();
    auto* hidden = world.Create("Hidden")->AddComponent<PauseProbe>();
    disabled->SetEnabled(false);
    hidden->GetSceneObject().SetActive(false);
    world.Frames(1);

    Engine& engine = world.GetEngine();
    // Five calls make three changes: the second true and the second false repeat the current state
    // and must not reach the probe. The last call leaves the engine paused, which the game time
    // check below relies on.
    for (bool paused : {true, true, false, false, true}) engine.SetApplicationPaused(paused);
    EXPECT_EQ(live->seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(engine.ApplicationPaused());
    EXPECT_TRUE(disabled->seen.empty());
    EXPECT_TRUE(hidden->seen.empty());

    // Paused, frames run but game time stands still.
    const double before = engine.gameTime;
    world.Frames(3);
    EXPECT_EQ(engine.gameTime, before);
    engine.SetApplicationPaused(false);
    world.Frames(1);
    EXPECT_GT(engine.gameTime, before);
}

}  // namespace
