/*
 * Drives a simulated game world through start-up, an outfit change and resource loading, and
 * checks what the rest of the game sees at each point. Work runs as tasks and callbacks, so a test
 * starts an action, lets game time pass with GameSeconds, then reads the shared world objects or
 * the values its callbacks stored. The start-up test records progress in one list of strings,
 * where a suffix shows what was already loaded at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/LookAt.h"
#include "combat/MainCamera.h"
#include "combat/Player.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "flow/LoadManager.h"
#include "flow/OutfitChanger.h"
#include "flow/ScreenOptimizer.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

// Start-up runs its steps one after the other: the screens' preload tasks to their end, then
// the content, then the sound tables, then the services-ready and loading-complete news a
// physics step apart, then the frame-rate check.
TEST(Startup, EachStepWaitsForThePreviousOne) {
    GameWorld world({}, false);
    world.game->screenOptimizer = Ref<ScreenOptimizer>(world.optimizer);
    std::vector<std::string> steps;
    struct Screens : Component {
        std::vector<std::string>* steps = nullptr;
        ResourceManager* rm = nullptr;
        Task Preload() {
            steps->push_back("screens begin");
            for (int i = 0; i < 3; ++i) co_await WaitForFixedUpdate();
            // airDrop serves as the sign that content has been loaded. If the content step did not
            // wait for this task, it could be set during the three fixed steps and the text would
            // differ from the expected one.
            steps->push_back(rm->airDrop ? "screens end after content" : "screens end");
        }
    };
    auto* screens = world.GetScene().CreateObject("Screens")->AddComponent<Screens>();
    screens->steps = &steps;
    screens->rm = world.resources;
    CallbackManager* hub = world.hub;
    // A subscriber does not do its work here; it adds a task to the shared list, and start-up has
    // to wait until that task ends.
    hub->OnPreload.Subscribe(&steps, [screens](std::vector<Task>& tasks) { tasks.push_back(screens->Preload()); });
    uint64_t readyStep = 0;
    hub->OnServicesReady.Subscribe(&steps, [&] {
        steps.push_back(std::string("ready") + (world.resources->airDrop ? " content" : "") +
                        (world.sound->SFXClip.size() == SoundManager::SFX_COUNT ? " sounds" : ""));
        readyStep = world.GetEngine().fixedStepCount;
    });
    hub->OnLoadingComplete.Subscribe(&steps, [&] {
        // The suffix must not appear: the expected entry is plain "complete", so checkFPS has to
        // be still false when this news arrives.
        steps.push_back(std::string("complete") + (world.optimizer->checkFPS ? " fps" : ""));
        EXPECT_EQ(world.GetEngine().fixedStepCount, readyStep + 1);
    });
    // The UIManager of the world takes part too; its own steps are not what this test checks.
    world.GetScene().CreateObject("Loader")->AddComponent<LoadManager>();
    world.GameSeconds(5);
    const std::vector<std::string> expected = {"screens begin", "screens end", "ready content sounds", "complete"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(world.optimizer->checkFPS || world.optimizer->scrn) << "the frame-rate check starts last";
}

// An outfit change swaps the character and keeps what the game had around it: the stage and
// its start point, a saved weapon on the new character, the follow camera on the new one.
TEST(OutfitChange, KeepsTheStageTheWeaponAndTheCameraTarget) {
    GameWorld world({}, false);
    world.state->userData.equippedWeapon = "WG001";
    auto* follow = Camera::Main()->GetSceneObject().AddComponent<MainCamera>();
    world.ui->mainCamera = Ref<MainCamera>(follow);
    world.game->LoadStage(1);
    OutfitChanger::Instance()->ChangeOutfit("A001", false);
    world.GameSeconds(8);
    Player* first = world.run->player.Get();
    ASSERT_TRUE(first);
    ASSERT_TRUE(world.game->commanders);
    Ref<Commanders> stage = world.game->commanders;
    const Vec3 stand = stage->agentStand->GetTransform().Position();
    ASSERT_TRUE(first->weapons);

    OutfitChanger::Instance()->ChangeOutfit("A001", false);
    Player* second = world.run->player.Get();
    ASSERT_TRUE(second);
    // Measured before any more time passes, so the new character has had no frame in which to move
    // off the point.
    EXPECT_NEAR(glm::length(second->GetTransform().Position() - stand), 0, 1e-3) << "on the start point";
    world.GameSeconds(1);
    EXPECT_NE(second, first);
    EXPECT_TRUE(stage) << "the stage stays up";
    EXPECT_EQ(world.game->commanders, stage);
    EXPECT_TRUE(second->GetSceneObject().ActiveInHierarchy());
    ASSERT_TRUE(second->weapons) << "the saved weapon comes with the new character";
    // Exactly one Weapons in the whole scene means that the old character's weapon went away with
    // it and the new character was not given two.
    EXPECT_EQ(world.GetScene().FindObjectsOfType<Weapons>().size(), 1u);
    EXPECT_EQ(follow->player.Get(), &second->GetTransform());

    // An outfit without a template falls back to the default one.
    LogCapture log;
    OutfitChanger::Instance()->ChangeOutfit("NoSuchOutfit", false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Prefabs/Player/NoSuchOutfit\" is no template"));
    ASSERT_TRUE(world.run->player);
    EXPECT_NE(world.run->player.Get(), second);
}

TEST(ResourceService, LoadsWeaponSetsAndShortLivedEffects) {
    GameWorld world({}, false);
    SceneObject* hand = world.GetScene().CreateObject("Hand");
    SceneObject* delivered = nullptr;
    bool called = false;
    struct Host : Component {};
    auto* host = world.GetScene().CreateObject("Host")->AddComponent<Host>();
    host->StartTask(world.resources->LoadWeapons(
        "WG002",
        [&](SceneObject* o) {
            // A separate flag is needed because null is a valid delivery; delivered alone could
            // not tell "not called" from "handed over as none".
            called = true;
            delivered = o;
        },
        &hand->GetTransform()));
    world.GameSeconds(0.5);
    ASSERT_TRUE(called);
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(delivered->GetTransform().Parent(), &hand->GetTransform());
    EXPECT_NE(delivered->GetComponent<Weapons>(), nullptr);

    // delivered still points at the first weapon set here, so reading null afterwards proves that
    // the second callback wrote it.
    called = false;
    host->StartTask(world.resources->LoadWeapons(
        "Nothing",
        [&](SceneObject* o) {
            called = true;
            delivered = o;
        },
        nullptr));
    world.GameSeconds(0.5);
    EXPECT_TRUE(called);
    EXPECT_EQ(delivered, nullptr) << "an unknown set is handed over as none";

    auto effects = [&] {
        size_t n = 0;
        // rfind with position 0 is a starts-with test, and its bool adds 0 or 1. Matching the
        // prefix lets the spawned object's name carry a suffix; only root objects are counted.
        for (const auto& r : world.GetScene().Roots()) n += r->Name().rfind("Hit_Exp", 0) == 0;
        return n;
    };
    world.resources->StartParticle("Hit_Exp", Vec3(4, 5, 6), Quat(1, 0, 0, 0), 1.0f);
    world.GameSeconds(0.5);
    ASSERT_EQ(effects(), 1u);
    // With a lifetime of 1.0 s the effect is still there at 0.5 s and gone at 1.5 s.
    world.GameSeconds(1.0);
    EXPECT_EQ(effects(), 0u) << "gone after its time";
}

}  // namespace
