#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "combat/Bullet.h"
#include "combat/Player.h"
#include "core/StageFile.h"
#include "flow/OutfitChanger.h"
#include "flow/StageBuilder.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;
using testing_support::TempDir;

namespace {

TEST(StageFile, KeyTableGrammar) {
    struct Case {
        const char* ds;
        std::map<int, std::string> expected;
        int errors;
    } cases[] = {
        {"1;Prefabs/A|2;Prefabs/B", {{1, "Prefabs/A"}, {2, "Prefabs/B"}}, 0},
        {" 3 ; Prefabs/C |", {{3, " Prefabs/C "}}, 0},  // the path is trimmed when used
        {"+4;X|-5;Y", {{4, "X"}, {-5, "Y"}}, 0},
        {"1;First|1;Second", {{1, "Second"}}, 0},
        {"6;Path;ignored;too", {{6, "Path"}}, 0},
        {"7|x;Y|8;Z", {{8, "Z"}}, 2},  // no ";" and a key that is not an integer
        {"||9;W", {{9, "W"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ds);
        LogCapture log;
        E_Environment env;
        env.ds = c.ds;
        env.FillDicts("test.txt");
        EXPECT_EQ(env.dicts, c.expected);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
    }
}

// A stage file too big to parse safely is refused, and one with more objects than a load
// should take is cut to the bound; both are logged.
TEST(StageFile, SizeAndObjectCountAreBounded) {
    auto objects = [](size_t n) {
        std::string list;
        for (size_t i = 0; i < n; ++i) list += std::string(i ? "," : "") + R"({"k":1,"p":{"x":0,"y":0,"z":0}})";
        return R"({"ds":"1;Prefabs/Stage/Ground","objs":[)" + list + "]}";
    };
    struct Case {
        const char* name;
        std::string text;
        bool read;
        size_t objects;
        int errors;
    } cases[] = {
        {"at the object bound", objects(StageBuilder::MAX_OBJECTS), true, StageBuilder::MAX_OBJECTS, 0},
        {"past the object bound", objects(StageBuilder::MAX_OBJECTS + 500), true, StageBuilder::MAX_OBJECTS, 1},
        {"past the size bound", R"({"ds":")" + std::string(StageBuilder::MAX_FILE_BYTES, ' ') + R"(","objs":[]})",
         false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::shared_ptr<E_Environment> env = StageBuilder::Read(c.text, "big.txt");
        ASSERT_EQ(env != nullptr, c.read);
        if (env) {
            EXPECT_EQ(env->objs.size(), c.objects);
        }
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
    }
}

// Levels past the last stage draw a file from the engine's seeded source: every file 1..19
// comes up, and the same seed draws the same files.
TEST(StageFile, LevelToFileNumber) {
    auto draws = [](uint64_t seed) {
        platform::EngineConfig config;
        config.seed = seed;
        platform::Engine engine(config);
        for (int level = 1; level <= 20; ++level) EXPECT_EQ(StageFileNumber(level), level);
        std::vector<int> picked;
        for (int i = 0; i < 2000; ++i) picked.push_back(StageFileNumber(21 + i % 7));
        return picked;
    };
    const std::vector<int> first = draws(7);
    const std::set<int> seen(first.begin(), first.end());
    EXPECT_EQ(seen.size(), 19u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 19);
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
    EXPECT_EQ(StageFilePath("/sa", 7), "/sa/Map/default/7.txt");
}

// A tiny asset root: a stage root with a start point, a ground piece and a crate template.
class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto res = assets.Path() / "Resources" / "Prefabs";
        std::filesystem::create_directories(res / "Airdrop");
        std::filesystem::create_directories(assets.Path() / "StreamingAssets/Map/default");
        // The stage checker's rules hold for the loader too: a start zone around the start point
        // and a finish.
        Write(res / "Root.json", R"({"name": "Root", "components": [{"type": "Commanders", "agentStand": "Stand"}],
            "children": [{"name": "Stand", "position": [2, 1, 0], "components": [{"type": "Commander"}]},
              {"name": "Start", "position": [2, 1, 0], "components": [{"type": "Commander", "timeSlowDown": 1,
                "commands": [{"anim": "START_GAME"}]}]},
              {"name": "Finish", "position": [40, 1, 0], "components": [{"type": "Commander", "timeSlowDown": 1,
                "commands": [{"anim": "FINISH_GAME"}]}]}]})");
        Write(res / "Piece.json", R"({"name": "Piece", "children": [{"name": "Inner"}]})");
        Write(res / "Airdrop/Airdrop.json", R"({"name": "Airdrop"})");
    }
    void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    void Stage(int number, const std::string& objs, const std::string& ds = "1;Prefabs/Root|2; Prefabs/Piece ") {
        Write(assets.Path() / "StreamingAssets/Map/default" / (std::to_string(number) + ".txt"),
              R"({"l": "Stage", "objs": [)" + objs + R"(], "ds": ")" + ds + R"("})");
    }
    static std::string Obj(int k, int px, int py = 0, int pz = 0, int ry = 0, int s = 1000) {
        return "{\"k\":" + std::to_string(k) + ",\"p\":{\"x\":" + std::to_string(px) + ",\"y\":" + std::to_string(py) +
               ",\"z\":" + std::to_string(pz) + "},\"s\":{\"x\":" + std::to_string(s) + ",\"y\":" + std::to_string(s) +
               ",\"z\":" + std::to_string(s) + "},\"r\":{\"x\":0,\"y\":" + std::to_string(ry) + ",\"z\":0}}";
    }
    int EnvironmentRoots() {
        int n = 0;
        for (const auto& r : world->GetScene().Roots()) n += r->Name() == "Environment";
        return n;
    }
    void Load(int level) { world->game->LoadStage(level); }
    TempDir assets;
    std::unique_ptr<GameWorld> world;
};

TEST_F(LoaderFixture, PlacesOneObjectPerPhysicsStepThenTheCharacter) {
    Stage(1, Obj(1, 0) + "," + Obj(2, 1500, 0, 0, 90000, 2000) + "," + Obj(2, 20000));
    world = std::make_unique<GameWorld>(assets.Path());
    Load(1);  // no stage up yet: the file arrives at once
    SceneObject* env = world->game->environment.Get();
    ASSERT_TRUE(env);
    // Counted at the start of each physics step.
    struct Counter : Component {
        Ref<SceneObject> root;
        Ref<SceneObject> character;
        std::vector<size_t> seen;
        std::vector<bool> placed;
        void FixedUpdate() override {
            if (root) seen.push_back(root->Children().size());
            placed.push_back(character->ActiveSelf());
        }
    };
    auto* counter = world->Create("Counter")->AddComponent<Counter>();
    counter->root = Ref<SceneObject>(env);
    counter->character = Ref<SceneObject>(&world->player->GetSceneObject());
    world->PhysicsSteps(6);
    std::vector<size_t> children(counter->seen.begin(), counter->seen.begin() + 6);
    std::vector<bool> placed(counter->placed.begin(), counter->placed.begin() + 6);
    // Three objects: placed at the end of the fourth step.
    EXPECT_EQ(placed, (std::vector<bool>{false, false, false, false, true, true}));
    // One clone per physics step; the character comes out after N + 1 steps.
    EXPECT_EQ(children, (std::vector<size_t>{1, 2, 3, 3, 3, 3}));
    EXPECT_EQ(world->player->GetTransform().Position(), Vec3(2, 1, 0));
    Player* p = world->run->player.Get();
    ASSERT_TRUE(p->GetSceneObject().ActiveSelf());
    EXPECT_EQ(p->GetTransform().Position(), Vec3(2, 1, 0));
    EXPECT_TRUE(p->rb->UseGravity());
    EXPECT_TRUE(world->game->commanders);

    Transform* piece = env->GetTransform().GetChild(1);
    EXPECT_NEAR(piece->LocalPosition().x, 1.5f, 1e-5);
    EXPECT_NEAR(piece->LocalScale().x, 2.0f, 1e-5);
    EXPECT_NEAR(piece->EulerAngles().y, 90.0f, 1e-3);
    // Reset records for every active object placed: root, stand, start and finish zones, and two
    // pieces with a child each.
    EXPECT_EQ(world->game->e_environment->reset.size(), 8u);
    EXPECT_EQ(world->ui->levelSelected, 1);
    EXPECT_TRUE(world->ui->isTutorial);
}

TEST_F(LoaderFixture, EveryLoadHidesTheAirdropCrate) {
    Stage(1, Obj(1, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    world->resources->StartTask(world->resources->Preload());
    world->PhysicsSteps(2);
    SceneObject* crate = world->resources->airDrop.Get();
    ASSERT_TRUE(crate);
    crate->SetActive(true);  // left showing by the previous stage's offer
    Load(1);
    world->PhysicsSteps(3);
    EXPECT_FALSE(crate->ActiveSelf());
}

TEST_F(LoaderFixture, CharacterWaitsInactiveUntilPlaced) {
    Stage(2, Obj(1, 0) + "," + Obj(2, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    Load(2);
    EXPECT_FALSE(world->player->GetSceneObject().ActiveSelf());
    world->PhysicsSteps(2);
    EXPECT_FALSE(world->player->GetSceneObject().ActiveSelf());
    world->PhysicsSteps(1);
    EXPECT_TRUE(world->player->GetSceneObject().ActiveSelf());
}

TEST_F(LoaderFixture, ReloadingTearsDownAndLeavesExactlyOneStage) {
    Stage(1, Obj(1, 0) + "," + Obj(2, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    Load(1);
    world->PhysicsSteps(5);
    Ref<SceneObject> first = world->game->environment;
    Load(1);
    // Teardown takes two steps before the new root and its objects.
    world->PhysicsSteps(2 + 3);
    EXPECT_FALSE(first);
    EXPECT_EQ(EnvironmentRoots(), 1);
    EXPECT_EQ(world->game->environment->Children().size(), 2u);
    EXPECT_TRUE(world->player->GetSceneObject().ActiveSelf());
    // A load started while another runs replaces it.
    Load(1);
    world->PhysicsSteps(3);
    Load(1);
    world->PhysicsSteps(8);
    EXPECT_EQ(EnvironmentRoots(), 1);
}

// The fade transition runs the loader as a nested task; a load started that way while
// LoadStage's own runs must not build a second stage root.
TEST_F(LoaderFixture, TwoLoaderTasksAtOnceLeaveOneStage) {
    Stage(1, Obj(1, 0) + "," + Obj(2, 0) + "," + Obj(2, 3000));
    Stage(2, Obj(1, 0) + "," + Obj(2, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    struct Fade : Component {};
    Fade* fade = world->GetScene().CreateObject("Fade")->AddComponent<Fade>();
    for (int stepsApart : {0, 1, 2, 4}) {
        SCOPED_TRACE(stepsApart);
        Load(1);
        world->PhysicsSteps(stepsApart);
        fade->StartTask(world->game->LoadStageTask(2));
        world->PhysicsSteps(20);
        EXPECT_EQ(EnvironmentRoots(), 1);
        ASSERT_TRUE(world->game->environment);
        EXPECT_EQ(world->game->environment->Children().size(), 2u) << "the newer load's stage, whole";
        EXPECT_TRUE(world->player->GetSceneObject().ActiveSelf());
    }
}

// A hit slows time and a zone may leave it slowed; the next stage starts at normal speed.
TEST_F(LoaderFixture, AStageLoadStartsAtNormalSpeed) {
    Stage(1, Obj(1, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    Time::SetTimeScale(0.6f);
    Time::SetFixedDeltaTime(0.012f);
    Load(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

// A shot still flying when the stage is left goes with it: it would otherwise hit the next
// stage's character as it stands at the start.
TEST_F(LoaderFixture, ShotsInFlightGoWithTheStage) {
    Stage(1, Obj(1, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    Load(1);
    world->PhysicsSteps(4);
    SceneObject* shot = world->Create("Shot");
    shot->AddComponent<Bullet>();
    Ref<SceneObject> kept(shot);
    Load(1);
    world->Frames(2);
    EXPECT_FALSE(kept);
}

// The loader keeps the stage checker's rules: a file it refuses is not built, every fault is
// logged, and the stage ends without a result, for the first of them.
TEST_F(LoaderFixture, BadStageContentIsRefusedWithItsFaultsLogged) {
    Stage(3, Obj(1, 0) + "," + Obj(9, 0) + "," + Obj(3, 0) + "," + Obj(2, 5000),
          "1;Prefabs/Root|2;Prefabs/Piece|3;Prefabs/None|x;y");
    world = std::make_unique<GameWorld>(assets.Path());
    LogCapture log;
    Load(3);
    world->PhysicsSteps(6);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Stage check: "));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "key table entry 4"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "object 2 has key 9"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Prefabs/None\", which is no template"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "The stage ended without a result: refused by the stage check: "));
    EXPECT_EQ(world->game->environment->Children().size(), 0u);
    EXPECT_FALSE(world->player->GetSceneObject().ActiveSelf());
}

TEST_F(LoaderFixture, StageWithoutStartPointLeavesTheCharacterInactive) {
    Stage(4, Obj(2, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    LogCapture log;
    Load(4);
    world->PhysicsSteps(4);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no stage root (Commanders)"));
    EXPECT_FALSE(world->player->GetSceneObject().ActiveSelf());
}

TEST_F(LoaderFixture, MissingOrBrokenFileKeepsThePreviousRecord) {
    Stage(1, Obj(1, 0));
    Write(assets.Path() / "StreamingAssets/Map/default/6.txt", "{not json");
    world = std::make_unique<GameWorld>(assets.Path());
    Load(1);
    world->PhysicsSteps(4);
    auto record = world->game->e_environment;
    Ref<Commanders> root = world->game->commanders;
    ASSERT_TRUE(record);
    for (int level : {5, 6}) {
        SCOPED_TRACE(level);
        LogCapture log;
        Load(level);
        world->PhysicsSteps(4);
        if (level == 5) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Error while retrieving stage data"));
        }
        if (level == 6) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "not a JSON stage record"));
        }
        EXPECT_EQ(world->game->e_environment, record);
        EXPECT_FALSE(world->player->GetSceneObject().ActiveSelf());
        EXPECT_EQ(EnvironmentRoots(), 1);  // the new, empty root
    }
}

// Start-up builds the outfit's character while the first stage loads; when that stage
// cannot be built the character must not stand at the origin with nothing under it, and PLAY
// says why it does nothing.
TEST_F(LoaderFixture, WithoutAStageTheNewCharacterStaysHiddenAndPlayDoesNothing) {
    world = std::make_unique<GameWorld>(assets.Path(), false);  // no stage file 1 at all
    std::filesystem::create_directories(assets.Path() / "Resources/Prefabs/Player");
    Write(assets.Path() / "Resources/Prefabs/Player/Hero.json",
          R"({"name": "Hero", "components": [{"type": "Player"}, {"type": "RigidBody", "isKinematic": true}]})");
    LogCapture log;
    Load(1);
    OutfitChanger::Instance()->ChangeOutfit("Hero", false);
    world->PhysicsSteps(6);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error while retrieving stage data"));
    Player* hero = world->run->player.Get();
    ASSERT_TRUE(hero);
    EXPECT_FALSE(hero->GetSceneObject().ActiveInHierarchy());

    // A stage that does build shows the same character on its start point.
    Stage(2, Obj(1, 0));
    Load(2);
    world->PhysicsSteps(6);
    EXPECT_TRUE(hero->GetSceneObject().ActiveInHierarchy());
    EXPECT_NEAR(hero->GetTransform().Position().x, 2, 1e-4);
}

// A stage that cannot be built, or a run that never ends, is reported up with its reason, so
// the screens can take the player back to the menu instead of waiting for ever.
TEST_F(LoaderFixture, AStageThatCannotBeBuiltOrNeverEndsIsReported) {
    Stage(1, Obj(1, 0));
    Stage(2, Obj(2, 0));  // no stage root
    Write(assets.Path() / "StreamingAssets/Map/default/3.txt", "{truncated");
    world = std::make_unique<GameWorld>(assets.Path());
    std::vector<std::string> reasons;
    world->hub->OnStageAborted.Subscribe(&reasons, [&reasons](const std::string& r) { reasons.push_back(r); });
    struct Case {
        int level;
        const char* why;
    } cases[] = {{2, "refused by the stage check: "}, {3, "refused by the stage check: "}, {4, "could not be built"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        reasons.clear();
        Load(c.level);
        world->PhysicsSteps(6);
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons[0].find(c.why), std::string::npos) << reasons[0];
        EXPECT_NE(reasons[0].find(std::to_string(c.level) + ".txt"), std::string::npos) << reasons[0];
    }
    reasons.clear();
    Load(1);
    world->PhysicsSteps(6);
    EXPECT_TRUE(reasons.empty());
    world->game->stageTimeLimitSeconds = 5;
    world->run->isPlaying = true;
    LogCapture log;
    world->GameSeconds(4);
    EXPECT_TRUE(reasons.empty());
    world->GameSeconds(2);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("stage 1 did not end within 5 s"), std::string::npos) << reasons[0];
    EXPECT_FALSE(world->run->isPlaying);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "did not end within"));
}

TEST_F(LoaderFixture, TutorialArmsOnlyForSavedLevelOne) {
    Stage(1, Obj(1, 0));
    Stage(2, Obj(1, 0));
    world = std::make_unique<GameWorld>(assets.Path());
    world->ui->isTutorial = false;
    world->ui->SetLevel(3);
    Load(1);
    world->PhysicsSteps(3);
    EXPECT_FALSE(world->ui->isTutorial);
    world->ui->SetLevel(1);
    Load(2);
    world->PhysicsSteps(6);
    EXPECT_TRUE(world->ui->isTutorial);
}

TEST(ShippedStages, EveryStageFileLoadsCleanly) {
    GameWorld world;
    for (int level : {1, 20}) {
        SCOPED_TRACE(level);
        LogCapture log;
        world.game->LoadStage(level);
        world.PhysicsSteps(200);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().front().text);
        ASSERT_TRUE(world.game->commanders);
        EXPECT_TRUE(world.player->GetSceneObject().ActiveSelf());
        EXPECT_EQ(world.player->GetTransform().Position(),
                  world.game->commanders->agentStand->GetTransform().LocalPosition());
        EXPECT_FALSE(world.resources->airDrop);  // not preloaded in this world
    }
}

// The stage's look (its sky: fog, far ground and light) is up with the root, before any piece
// the loader places after it, so no frame shows a stage's ground under the start scene's sky.
TEST(ShippedStages, TheLookComesBeforeTheGround) {
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE(level);
        GameWorld world;
        world.game->LoadStage(level);
        struct Watch : Component {
            Ref<SceneObject> root;
            int piecesWithoutLook = 0, steps = 0;
            void FixedUpdate() override {
                SceneObject* env = root.Get();
                if (!env) return;
                ++steps;
                const bool look = env->GetComponentInChildren<RenderSettings>() != nullptr;
                if (env->Children().size() > 1 && !look) ++piecesWithoutLook;
            }
        };
        auto* watch = world.Create("Watch")->AddComponent<Watch>();
        world.PhysicsSteps(2);  // the file arrives and the root goes up
        watch->root = world.game->environment;
        world.PhysicsSteps(400);
        EXPECT_GT(watch->steps, 10);
        EXPECT_EQ(watch->piecesWithoutLook, 0);
        ASSERT_TRUE(world.game->commanders);
    }
}

}  // namespace
