/*
 * Drives single zones through entering and leaving in a small world and checks what their commands
 * do to the character, the weapon, the clock and the screens. A test builds its commands, hands
 * them to a zone together with the time scale that zone asks for, enters it, lets game time pass
 * and reads the state back. Flags on the character, such as isBoss, isBossKilled and isFlip,
 * decide whether a zone runs its list, skips it or celebrates, so they are set before the entry or
 * exit they should affect. Many tests preset a value opposite to the expected one, so that a pass
 * proves a change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ZoneWorld.h"
#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/MetaTarget.h"
#include "combat/Weapons.h"
#include "platform/animation/Animator.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"

using namespace platform;
using testing_support::ZoneWorld;

namespace {

// For jumps fValue is the height of the arc and fTime its length in seconds, while strValue names
// the animator flag. Object and car references are not covered here; tests that need them fill
// them in on the returned command.
Command Cmd(ANIM_COMMAND kind, SceneObject* destination = nullptr, float fValue = 0, float fTime = 0,
            std::string strValue = {}) {
    Command c;
    c.anim = kind;
    c.destination = Ref<SceneObject>(destination);
    c.fValue = fValue;
    c.fTime = fTime;
    c.strValue = std::move(strValue);
    return c;
}

// Looks at root objects only, by exact name, and leaves out those already asked to be destroyed,
// so an effect that has ended is not counted.
std::vector<SceneObject*> Effects(Scene& scene, const std::string& name) {
    std::vector<SceneObject*> out;
    for (const auto& r : scene.Roots())
        if (r->Name() == name && !r->IsDestroyRequested()) out.push_back(r.get());
    return out;
}

TEST(Commander, JumpLandsOnItsMarkerAlongOneArcWithTheDustWhereTheCharacterIs) {
    ZoneWorld w;
    SceneObject* marker = w.Create("Marker");
    marker->GetTransform().SetPosition(Vec3(8, 0, 0));
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::JUMP, marker, 3, 0.6f, "IsJump")}, 1.0f);
    Transform& root = w.hero->rb->GetTransform();
    const Vec3 start = root.Position();

    w.Enter(zone);
    const double t0 = Time::GameTime();
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::ANIMATION);
    EXPECT_TRUE(w.hero->animator->GetBool("IsJump"));
    std::vector<float> heights;
    // Sampling stops at 0.55 s, short of the 0.6 s flight, so every height but possibly the last
    // frame's belongs to the air and the checks that follow see the leap unfinished.
    while (Time::GameTime() - t0 < 0.55) {
        w.Frames(1);
        heights.push_back(root.Position().y - start.y);
    }
    EXPECT_LT(root.Position().x, 8.0f - 0.1f) << "not there before 0.6 s";
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::ANIMATION);
    // Waits just for what is left of the flight: if the loop ended at 0.56 s, that is 0.0401 s.
    // The small extra gets past the landing without giving the character time to run on from the
    // marker.
    w.GameSeconds(t0 + 0.6 - Time::GameTime() + 1e-4);
    const Vec3 landed = root.Position();
    EXPECT_NEAR(landed.x, 8.0f, 1e-4);
    EXPECT_NEAR(landed.y, 0.0f, 1e-4);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::RUNNING);
    EXPECT_FALSE(w.hero->animator->GetBool("IsJump"));

    // One arc: the height rises to about the jump power and comes down once.
    const auto peak = std::max_element(heights.begin(), heights.end());
    // The sampled top may fall between two frames, hence the wide tolerance. The two sortedness
    // checks share the peak element, so a second rise on either side of it fails.
    EXPECT_NEAR(*peak, 3.0f, 0.3f);
    EXPECT_TRUE(std::is_sorted(heights.begin(), peak + 1));
    EXPECT_TRUE(std::is_sorted(peak, heights.end(), std::greater<float>()));

    w.PhysicsSteps(6);
    bool dustAtLanding = false, dustAtTakeOff = false;
    // Both puffs are searched for among the same effects, and compared with the stored start and
    // landing points because the character has run on by now.
    for (SceneObject* e : Effects(w.GetScene(), "CartoonyBodySlam")) {
        dustAtLanding |= glm::length(e->GetTransform().Position() - landed) < 1e-3f;
        dustAtTakeOff |= glm::length(e->GetTransform().Position() - start) < 1e-3f;
        EXPECT_NEAR(e->GetTransform().EulerAngles().x, 270.0f, 1e-2f);
    }
    EXPECT_TRUE(dustAtLanding);
    EXPECT_TRUE(dustAtTakeOff);
}

// A body the leap carries must not build up its own fall speed meanwhile: it would slam into
// the ground on landing and leave behind the dynamic bones under it.
TEST(Commander, ALeapDoesNotLetTheBodyBuildUpSpeed) {
    ZoneWorld w;
    RigidBody* body = w.hero->rb.Get();
    // Gravity has to act on a body that is free to move, or there would be no speed to build up.
    // Falling freely for 0.6 s would give nearly 6 units per second under earth gravity, far over
    // the 0.5 allowed below.
    body->SetIsKinematic(false);
    body->SetUseGravity(true);
    SceneObject* marker = w.Create("Marker");
    marker->GetTransform().SetPosition(Vec3(8, 0, 0));
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::JUMP, marker, 3, 0.6f, "IsJump")}, 1.0f);
    w.Frames(1);
    w.Enter(zone);
    w.GameSeconds(0.6 + 1e-3);
    EXPECT_NEAR(w.hero->GetTransform().Position().x, 8.0f, 1e-3);
    EXPECT_LT(glm::length(body->Velocity()), 0.5f);
}

TEST(Commander, FrontflipRefillsTheMagazineAndBackflipDoesNot) {
    struct Case {
        ANIM_COMMAND kind;
        int ammoAfter;
        bool reloadFlagAtOnce;
    } cases[] = {{ANIM_COMMAND::FRONTFLIP, 6, true}, {ANIM_COMMAND::BACKFLIP, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ZoneWorld w;
        SceneObject* marker = w.Create("Marker");
        marker->GetTransform().SetPosition(Vec3(5, 0, 0));
        Commander* zone = w.Zone({Cmd(c.kind, marker, 2, 0.5f, "IsFrontflip")}, 1.0f);
        w.weapons->Setammo(2);
        // The flag starts opposite to what the kind would show: off for FRONTFLIP, which must
        // raise it, and on for BACKFLIP, which must leave it alone on entry and clear it later.
        w.hero->animator->SetBool("IsReload", c.reloadFlagAtOnce ? false : true);
        w.Enter(zone);
        EXPECT_EQ(w.weapons->ammo(), c.ammoAfter);
        EXPECT_TRUE(w.hero->animator->GetBool("IsReload"));  // set by FRONTFLIP; preset for BACKFLIP
        w.GameSeconds(0.15);
        EXPECT_FALSE(w.hero->animator->GetBool("IsReload")) << "both clear it 0.1 s later";
        // Together with the 0.15 s before, this passes the 0.5 s flight, so both flips must have
        // landed on the marker.
        w.GameSeconds(0.5);
        EXPECT_NEAR(w.hero->rb->GetTransform().Position().x, 5.0f, 1e-4);
    }
}

// CAR differs from the three jumps in both the level and the spelling of its message, so each case
// carries its own pair.
TEST(Commander, JumpKindsWithoutDestinationWarnAndDoNothingMore) {
    struct Case {
        ANIM_COMMAND kind;
        LogLevel level;
        const char* line;
    } cases[] = {{ANIM_COMMAND::JUMP, LogLevel::Warning, "Destination is NULL"},
                 {ANIM_COMMAND::FRONTFLIP, LogLevel::Warning, "Destination is NULL"},
                 {ANIM_COMMAND::BACKFLIP, LogLevel::Warning, "Destination is NULL"},
                 {ANIM_COMMAND::CAR, LogLevel::Error, "Destination is Null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ZoneWorld w;
        Commander* zone = w.Zone({Cmd(c.kind, nullptr, 2, 0.5f, "IsJump")}, 1.0f);
        const Vec3 before = w.hero->rb->GetTransform().Position();
        LogCapture log;
        w.Enter(zone);
        // Longer than the 0.5 s the command asks for, so a leap that had started by mistake would
        // have moved the character by now.
        w.GameSeconds(0.7);
        EXPECT_TRUE(log.Contains(c.level, c.line));
        EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::IDLE);
        EXPECT_FALSE(w.hero->animator->GetBool("IsJump"));
        EXPECT_EQ(w.hero->rb->GetTransform().Position(), before);
    }
}

// RELOAD stands second as a probe: were the list to go on after the missing enemy, the magazine
// would no longer hold 1 round and the reload flag would be up.
TEST(Commander, EnemyShootWithoutDestinationLogsAndSkipsTheRestOfTheList) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::ENEMY_SHOOT), Cmd(ANIM_COMMAND::RELOAD)}, 1.0f);
    w.weapons->Setammo(1);
    LogCapture log;
    w.Enter(zone);
    w.Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy is null"));
    EXPECT_EQ(w.weapons->ammo(), 1);
    EXPECT_FALSE(w.hero->animator->GetBool("IsReload"));
}

TEST(Commander, EnemyShootSkipsAnEnemyThatWasShotAndBossExitsClearTheMark) {
    for (const bool wasShot : {false, true}) {
        SCOPED_TRACE(wasShot ? "shot" : "not shot");
        ZoneWorld w;
        // An enemy that can fire (a bullet template, a neck to aim at), so only the guard stops it.
        const auto shotTemplate = Template::FromJson(
            R"({"name": "Shot", "components": [{"type": "RigidBody", "useGravity": false},
                {"type": "SphereCollider", "isTrigger": true, "radius": 0.1},
                {"type": "Bullet", "velocity": 10, "fromPlayer": false}]})",
            "test shot");
        ASSERT_TRUE(shotTemplate && shotTemplate->Root());
        SceneObject* neck = w.Create("Neck");
        neck->GetTransform().SetParent(&w.hero->GetTransform(), false);
        neck->GetTransform().SetLocalPosition(Vec3(0, 1.5f, 0));
        w.hero->neck = Ref<SceneObject>(neck);
        SceneObject* enemyObj = w.Create("Enemy");
        enemyObj->GetTransform().SetPosition(Vec3(10, 0, 0));
        auto* enemy = enemyObj->AddComponent<Enemy>();
        enemy->bullet = shotTemplate;
        Commander* zone = w.Zone({Cmd(ANIM_COMMAND::ENEMY_SHOOT, enemyObj)}, 1.0f);
        // The mark is set before the entry because the command looks at it then. A marked enemy
        // fires no bullet and gets no shootNoMiss; an unmarked one fires exactly one.
        enemy->wasBeingShot = wasShot;
        w.Enter(zone);
        EXPECT_EQ(enemy->shootNoMiss, !wasShot);
        EXPECT_EQ(w.GetScene().FindObjectsOfType<Bullet>().size(), wasShot ? 0u : 1u);
        // Raised only after the entry, so that just the exit takes the boss path. In the shot case
        // the mark was set by hand, which makes its absence afterwards the proof that leaving
        // cleared it.
        w.hero->isBoss = true;
        w.Exit(zone);
        EXPECT_FALSE(enemy->wasBeingShot) << "leaving a boss zone lets the enemy fire again";
    }
}

TEST(Commander, FinishGameOffersTheAirdropOnlyUpToTheSavedLevelAndOnce) {
    struct Case {
        int latestLevel, level;
        bool airdrop;
    } cases[] = {{5, 5, true}, {6, 5, false}, {4, 5, true}};
    // The airdrop is offered while latestLevel is not above level: 5/5 and 4/5 get it, 6/5 wins
    // straight away. An offer turns inGameShop off and cantPause on, which is why both start the
    // other way round.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.latestLevel) + "/" + std::to_string(c.level));
        ZoneWorld w;
        SceneObject* rootObj = w.Create("Root");
        auto* root = rootObj->AddComponent<Commanders>();
        root->inGameShop = true;
        w.game->commanders = Ref<Commanders>(root);
        w.state->userData.latestLevel = c.latestLevel;
        w.state->userData.level = c.level;
        w.state->cantPause = false;
        Commander* zone = w.Zone({Cmd(ANIM_COMMAND::FINISH_GAME)}, 1.0f);
        w.Enter(zone);
        EXPECT_EQ(root->inGameShop, !c.airdrop);
        EXPECT_EQ(w.state->cantPause, c.airdrop);
        EXPECT_EQ(w.ui->currState == UISTATE::WIN, !c.airdrop);
        // Leaving and entering again repeats FINISH_GAME on the same root, whose inGameShop is now
        // false, so no second offer stands before the win.
        if (c.airdrop) {
            w.Exit(zone);
            w.Enter(zone);
            EXPECT_EQ(w.ui->currState, UISTATE::WIN) << "the second finish wins at once";
        }
    }
}

TEST(Commander, AZoneOfTheOtherSideSlowsTimeRunsNothingAndDoesNotRestoreIt) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::BOSS)}, 0.5f);
    // The character is not flipped, so this zone belongs to the other side. Its time scale still
    // slides to 0.5 over 0.2 s, but BOSS must not run.
    zone->isFlip = true;
    zone->interpolateEnter = 0.2f;
    w.Enter(zone);
    w.GameSeconds(0.5);
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-4);
    EXPECT_FALSE(w.hero->isBoss);
    // Leaving must not start a slide back either, so the scale is read again well after the exit.
    w.Exit(zone);
    w.GameSeconds(0.5);
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-4);
}

TEST(Commander, WantFlipTogglesTheSideDuringABossFight) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::NONE)}, 1.0f);
    zone->isWantFlip = true;
    // The toggle comes before the sides are compared: the character goes from unflipped to
    // flipped, matches the zone and runs NONE, whose sign is IsIdle. The next entry flips it back,
    // and the sides differ.
    zone->isFlip = true;
    w.hero->isBoss = true;
    w.Enter(zone);  // toggles to mirrored: runs
    EXPECT_TRUE(w.hero->isFlip);
    EXPECT_TRUE(w.hero->animator->GetBool("IsIdle"));
    // Cleared by hand, otherwise the flag from the first entry would look like a second run.
    w.hero->animator->SetBool("IsIdle", false);
    w.Enter(zone);  // toggles back: does not run
    EXPECT_FALSE(w.hero->isFlip);
    EXPECT_FALSE(w.hero->animator->GetBool("IsIdle"));
}

TEST(Commander, AfterTheBossDiedZonesWithCommandsCelebrateInstead) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::BOSS), Cmd(ANIM_COMMAND::NONE)}, 1.0f);
    w.hero->isBossKilled = true;
    // The flip and the jump flag are left over on purpose, as after a kill in mid-leap; the
    // celebration has to clear both at once, while the win screen follows within 2.5 s.
    w.hero->isFlip = true;
    w.hero->animator->SetBool("IsJump", true);
    w.Enter(zone);
    EXPECT_FALSE(w.hero->isBoss) << "the commands do not run";
    EXPECT_FALSE(w.hero->isFlip);
    EXPECT_FALSE(w.hero->animator->GetBool("IsJump"));
    w.GameSeconds(2.5);
    EXPECT_EQ(w.ui->currState, UISTATE::WIN);
}

TEST(Commander, AfterTheBossDiedAZoneWithoutCommandsOnlySlowsTime) {
    ZoneWorld w;
    Commander* zone = w.Zone({}, 0.5f);
    // Removes the list itself instead of leaving an empty one. A zone with no list takes no part
    // in the celebration, so the kill stays pending in isBossKilled and only the time scale
    // changes.
    zone->commands.reset();
    w.hero->isBossKilled = true;
    w.Enter(zone);
    w.GameSeconds(2.5);
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-4);
    EXPECT_NE(w.ui->currState, UISTATE::WIN);
    EXPECT_TRUE(w.hero->isBossKilled);
}

TEST(Commander, AfterTheBossDiedAnEmptyCommandListStillCelebrates) {
    ZoneWorld w;
    Commander* zone = w.Zone({}, 0.5f);
    // Guards the premise: the helper must keep an empty list as a present one, or this would
    // repeat the previous case.
    ASSERT_TRUE(zone->commands.has_value());
    w.hero->isBossKilled = true;
    w.Enter(zone);
    w.GameSeconds(2.5);
    EXPECT_EQ(w.ui->currState, UISTATE::WIN);
}

// The difference matters after a boss kill, where a present but empty list celebrates and an
// absent one does not. Reading a template must therefore not turn a missing "commands" key into an
// empty list.
TEST(Commander, ZonesReadFromTemplatesTellAnEmptyListFromNone) {
    ZoneWorld w;
    SceneObject* root = w.FromJson(R"({"name": "Zones", "children": [
        {"name": "Empty", "components": [{"type": "Commander", "commands": []}]},
        {"name": "None", "components": [{"type": "Commander"}]}]})");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->GetTransform().Find("Empty")->GetComponent<Commander>()->commands.has_value());
    EXPECT_FALSE(root->GetTransform().Find("None")->GetComponent<Commander>()->commands.has_value());
}

// While isBossKilled stays set for the celebration, a zone exit, a landing and a zone entry
// each ask for the celebration again; the boss is killed once, so the stage is won once.
TEST(Commander, OneBossKillCelebratesAndWinsOnce) {
    ZoneWorld w;
    w.state->userData.level = 3;
    Commander* first = w.Zone({Cmd(ANIM_COMMAND::NONE)}, 1.0f);
    Commander* second = w.Zone({Cmd(ANIM_COMMAND::NONE)}, 1.0f);
    int wins = 0;
    // Counts the event itself, because the final screen would look the same after one win or
    // several.
    w.hub->OnGameWon.Subscribe(&wins, [&wins] { ++wins; });
    w.hero->isBossKilled = true;
    w.Enter(first);
    w.GameSeconds(0.5);
    w.Exit(first);
    w.hero->CelebrationBoss();  // a landing
    w.GameSeconds(0.5);
    w.Enter(second);
    // Long enough for a win asked for by the last entry to arrive as well, since a celebration
    // takes at most 2.5 s in the tests above. A duplicate would also push the saved level from 3
    // past 4.
    w.GameSeconds(3);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(w.ui->currState, UISTATE::WIN);
    EXPECT_EQ(w.state->userData.level, 4) << "one win saves one level";
}

TEST(Commander, ABossZoneExitWithAnEnemyMissingStopsTheExitSteps) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::ENEMY_SHOOT), Cmd(ANIM_COMMAND::AIM_UP)}, 0.5f);
    w.hero->isBoss = true;
    w.hero->isBossKilled = false;
    zone->OnTriggerEnter(*w.heroCollider);  // logs and runs nothing past the shot
    w.GameSeconds(0.2);
    // Capturing starts after the entry, which logs the same message, so the line found below has
    // to come from the exit.
    LogCapture log;
    w.Exit(zone);
    w.GameSeconds(0.2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy is null"));
    EXPECT_NEAR(Time::TimeScale(), 0.5f, 1e-4) << "the time scale is not slid back";
}

TEST(Commander, SimpleKindsChangeWhatTheyNameAndTheSlidesOtherThanFrontNothing) {
    ZoneWorld w;
    SceneObject* thing = w.Create("Thing");
    thing->SetActive(false);
    Command show = Cmd(ANIM_COMMAND::SETOBJECT_TRUE);
    show.setObject = Ref<SceneObject>(thing);
    // The three slides expected to do nothing all name IsJump, so that one flag shows if any of
    // them acted. The others each leave a separate trace: the shown object, isBoss, the turn to
    // 270 degrees and the front slide's flag.
    Commander* zone =
        w.Zone({Cmd(ANIM_COMMAND::SLIDE_BACK, nullptr, 0, 0, "IsJump"),
                Cmd(ANIM_COMMAND::SLIDE_BOTTOM_RIGHT, nullptr, 0, 0, "IsJump"),
                Cmd(ANIM_COMMAND::SLIDE_BOTTOM_LEFT, nullptr, 0, 0, "IsJump"), show, Cmd(ANIM_COMMAND::BOSS),
                Cmd(ANIM_COMMAND::RUNFLIP), Cmd(ANIM_COMMAND::SLIDE_FRONT, nullptr, 0, 0, "IsSlide_Front")},
               1.0f);
    w.Enter(zone);
    EXPECT_FALSE(w.hero->animator->GetBool("IsJump"));
    EXPECT_TRUE(w.hero->animator->GetBool("IsSlide_Front"));
    EXPECT_TRUE(thing->ActiveSelf());
    EXPECT_TRUE(w.hero->isBoss);
    EXPECT_NEAR(w.hero->GetTransform().EulerAngles().y, 270.0f, 1e-3f);

    Command hide = Cmd(ANIM_COMMAND::SETOBJECT_FALSE);
    hide.setObject = Ref<SceneObject>(thing);
    // SETOBJECT_TRUE has no object here. Unlike an ENEMY_SHOOT without its enemy, it logs and lets
    // the list go on, as RUN behind it still resets the flag and turns the character to 90
    // degrees.
    Commander* second = w.Zone({hide, Cmd(ANIM_COMMAND::SETOBJECT_TRUE), Cmd(ANIM_COMMAND::RUN)}, 1.0f);
    // RUN clears the parameters listed here, so the slide's flag has to be among them.
    w.hero->characterParams = {"IsSlide_Front"};
    LogCapture log;
    w.Enter(second);
    EXPECT_FALSE(thing->ActiveSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Object is Null"));
    EXPECT_FALSE(w.hero->animator->GetBool("IsSlide_Front")) << "RUN resets every named parameter";
    EXPECT_NEAR(w.hero->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
}

// AIM_UP, AIM_BACK and AIM_DOWN fall back to the forward aim on leaving, while AIM_45 keeps its
// own. AIM_FRONT is itself the forward aim at -20 degrees, so for it kept and reset give the same
// point.
TEST(Commander, OnlyTheTwoDegreeAimsAreResetOnLeaving) {
    struct Case {
        ANIM_COMMAND kind;
        float degree;
        bool keptAfterExit;
    } cases[] = {{ANIM_COMMAND::AIM_45, 45, true},
                 {ANIM_COMMAND::AIM_UP, 75, false},
                 {ANIM_COMMAND::AIM_BACK, 180, false},
                 {ANIM_COMMAND::AIM_FRONT, -20, true},
                 {ANIM_COMMAND::AIM_DOWN, -96.16f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degree);
        ZoneWorld w;
        SceneObject* mtObj = w.Create("Window");
        auto* mt = mtObj->AddComponent<MetaTarget>();
        Commander* zone = w.Zone({Cmd(c.kind)}, 1.0f);
        zone->metaTarget = Ref<MetaTarget>(mt);
        w.Enter(zone);
        EXPECT_TRUE(w.hero->canShoot);
        EXPECT_EQ(w.hero->MetaTarget(), mt);
        w.GameSeconds(0.3);
        const Vec3 p = w.hero->GetTransform().Position();
        // The aim marker sits on a circle of radius 6 around a point 1 ahead of and 4 above the
        // character. At 180 degrees the cosine is -1, which puts it at x - 5, y + 4; at -20
        // degrees it is about x + 6.64, y + 1.95.
        const float a = glm::radians(c.degree);
        const Vec3 aimed = Vec3(p.x + 1, p.y + 4, 0) + Vec3(std::cos(a), std::sin(a), 0) * 6.0f;
        EXPECT_LT(glm::length(w.hero->direction->GetTransform().Position() - aimed), 1e-3f);
        w.Exit(zone);
        w.GameSeconds(0.3);
        EXPECT_FALSE(w.hero->canShoot);
        EXPECT_EQ(w.hero->MetaTarget(), nullptr);
        const float r = glm::radians(-20.0f);
        const Vec3 ahead = Vec3(p.x + 1, p.y + 4, 0) + Vec3(std::cos(r), std::sin(r), 0) * 6.0f;
        const Vec3 now = w.hero->direction->GetTransform().Position();
        // Checks both directions: a kept aim must still be at its point, and a reset one must have
        // left it. The next line then says where it has to be.
        EXPECT_EQ(glm::length(now - aimed) < 1e-3f, c.keptAfterExit);
        EXPECT_LT(glm::length(now - (c.keptAfterExit ? aimed : ahead)), 1e-3f);
    }
}

TEST(Commander, OnlyThePlayerTagTriggersAndTheRealContactWorks) {
    ZoneWorld w;
    Commander* zone = w.Zone({Cmd(ANIM_COMMAND::BOSS)}, 0.5f);
    zone->GetTransform().SetPosition(Vec3(4, 1, 0));
    auto* box = zone->GetSceneObject().AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vec3(1, 3, 3));
    SceneObject* stray = w.Create("Stray");
    stray->SetTag("Bullet");
    auto* strayCollider = stray->AddComponent<BoxCollider>();
    // Called directly with a collider of another tag, so nothing but the tag check can keep the
    // boss flag down.
    zone->OnTriggerEnter(*strayCollider);
    EXPECT_FALSE(w.hero->isBoss);
    w.PhysicsSteps(2);
    // The character walks in through the physics layer.
    for (int i = 0; i < 40 && !w.hero->isBoss; ++i) {
        // Steps of 0.25 are shorter than the box's width of 1 around x = 4, so the character
        // cannot pass over it between two physics steps. Forty steps would reach 9.75, well beyond
        // the zone.
        w.hero->rb->GetTransform().SetPosition(Vec3(0.25f * i, 1, 0));
        w.PhysicsSteps(1);
    }
    EXPECT_TRUE(w.hero->isBoss);
}

}  // namespace
