/*
 * Loads each stage's template and checks it as content, with no play-through. The first test puts
 * the stage roots one after another into a single world, walks the commands of their zones, checks
 * the references each kind needs, and gathers the kinds found so that the union can be compared
 * with the whole enum. The second goes through the game's own loading instead, with a fresh world
 * for each level, and fails on any logged error.
 */
#include <gtest/gtest.h>

#include <set>

#include "combat/Enemy.h"
#include "core/StageFile.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "scripting/VehicleCar.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

bool NeedsDestination(ANIM_COMMAND k) {
    return k == ANIM_COMMAND::JUMP || k == ANIM_COMMAND::FRONTFLIP || k == ANIM_COMMAND::BACKFLIP ||
           k == ANIM_COMMAND::CAR || k == ANIM_COMMAND::ENEMY_SHOOT;
}

// Every reference a command makes resolves inside its stage root, and the kinds it needs are there.
std::set<ANIM_COMMAND> CheckRoot(GameWorld& w, const std::string& path) {
    SCOPED_TRACE(path);
    std::set<ANIM_COMMAND> kinds;
    auto tmpl = w.GetEngine().GetResources().Load<Template>(path);
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing template is
    // recorded here and an empty set returned. The caller's minimum of four kinds then fails too.
    EXPECT_TRUE(tmpl);
    if (!tmpl) return kinds;
    SceneObject* root = w.GetScene().Instantiate(tmpl);
    Commanders* stage = root->GetComponent<Commanders>();
    EXPECT_TRUE(stage && stage->agentStand);
    for (Commander* zone : root->GetComponentsInChildren<Commander>(true)) {
        SCOPED_TRACE(zone->GetSceneObject().Path());
        // An absent list is read as an empty one, so a zone without commands passes unchecked.
        for (const Command& c : zone->commands.value_or(std::vector<Command>{})) {
            kinds.insert(c.anim);
            if (NeedsDestination(c.anim)) {
                EXPECT_TRUE(c.destination);
            }
            // The null case has already been reported just above; this guard only keeps the
            // component lookup from dereferencing it.
            if (c.anim == ANIM_COMMAND::ENEMY_SHOOT && c.destination) {
                EXPECT_TRUE(c.destination->GetComponent<Enemy>());
            }
            if (c.anim == ANIM_COMMAND::CAR) {
                EXPECT_TRUE(c.carScript && c.vehicleCar);
            }
            if (c.anim == ANIM_COMMAND::SETOBJECT_TRUE || c.anim == ANIM_COMMAND::SETOBJECT_FALSE) {
                EXPECT_TRUE(c.setObject);
            }
            if (c.anim == ANIM_COMMAND::OPEN_AIM) {
                EXPECT_TRUE(zone->metaTarget);
            }
        }
    }
    if (Commander* stand = stage ? stage->agentStand.Get() : nullptr) {
        // The character is placed inside the start zone, so the run begins standing idle.
        bool startsInside = false;
        // Only the x distance counts: a zone at 2.0 with the stand at 2.4 passes, at 2.6 it does
        // not. One START_GAME zone near enough is sufficient.
        for (Commander* zone : root->GetComponentsInChildren<Commander>())
            for (const Command& c : zone->commands.value_or(std::vector<Command>{}))
                if (c.anim == ANIM_COMMAND::START_GAME)
                    startsInside |=
                        std::abs(zone->GetTransform().Position().x - stand->GetTransform().Position().x) < 0.5f;
        EXPECT_TRUE(startsInside);
    }
    return kinds;
}

// The twenty stage roots together use every command kind, each at least four of them.
TEST(StageContent, TheStagesUseEveryCommandKindWithTheirReferencesInPlace) {
    GameWorld w(std::filesystem::path{}, false);
    std::set<ANIM_COMMAND> all;
    for (int n = 1; n <= TOTAL_STAGE; ++n) {
        const std::set<ANIM_COMMAND> kinds = CheckRoot(w, "Prefabs/Stage/Stage" + std::to_string(n));
        EXPECT_GE(kinds.size(), 4u) << "stage " << n;
        EXPECT_TRUE(kinds.count(ANIM_COMMAND::ENEMY_SHOOT)) << "stage " << n;
        all.insert(kinds.begin(), kinds.end());
    }
    // The index is cast straight to the enum, so the enumerators must count up from zero without
    // gaps, in the order of the names.
    for (size_t i = 0; i < platform::EnumNames<ANIM_COMMAND>::names.size(); ++i)
        EXPECT_TRUE(all.count(static_cast<ANIM_COMMAND>(i))) << platform::EnumNames<ANIM_COMMAND>::names[i];
}

TEST(StageContent, EveryStageFileLoadsWithoutErrors) {
    for (int level = 1; level <= TOTAL_STAGE; ++level) {
        SCOPED_TRACE(level);
        GameWorld w(std::filesystem::path{}, false);
        LogCapture log;
        w.game->LoadStage(level);
        // Loading may take several frames. The wait ends once the stage's commanders are set, or
        // after 600 frames, when the fatal check below stops the whole test.
        for (int i = 0; i < 600 && !w.game->commanders; ++i) w.Frames(1);
        ASSERT_TRUE(w.game->commanders);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error) ADD_FAILURE() << line.text;
    }
}

}  // namespace
