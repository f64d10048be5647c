#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "combat/Enemy.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Time.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/RunWorld.h"

using namespace platform;
using testing_support::RunWorld;

namespace {

// SLOWFIRE_RUN_TRACE=1 prints the character's progress and where the laser meets the stage,
// for laying out a stage.
void Trace(RunWorld& w) {
    if (!std::getenv("SLOWFIRE_RUN_TRACE")) return;
    w.onFrame = [&w, last = -1.0]() mutable {
        Player* p = w.Character();
        if (!p || Time::GameTime() - last < 0.25) return;
        last = Time::GameTime();
        const Vec3 at = p->GetTransform().Position();
        int alive = 0;
        for (Enemy* e : w.GetScene().FindObjectsOfType<Enemy>()) alive += e->IsDead() ? 0 : 1;
        std::printf("t=%6.2f x=%7.2f y=%6.2f state=%d scale=%.2f flip=%d boss=%d aim=%d taps=%d alive=%d\n",
                    Time::GameTime(), at.x, at.y, static_cast<int>(p->STATE()), Time::TimeScale(), p->isFlip, p->isBoss,
                    p->MetaTarget() != nullptr, w.taps, alive);
        LaserAim* laser = p->laserAim.Get();
        SceneObject* target = p->aimTarget.Get();
        if (!laser || !laser->isRendering || !target) return;
        const Vec3 o = laser->GetTransform().Position();
        const Vec3 d = glm::normalize(target->GetTransform().Position() - o);
        RaycastHit hit;
        const bool any = Physics::Raycast(o, d, hit, 100.0f);
        std::printf("    laser from (%.2f %.2f %.2f) along (%.2f %.2f %.2f) meets %s\n", o.x, o.y, o.z, d.x, d.y, d.z,
                    any ? hit.collider->GetSceneObject().Path().c_str() : "nothing");
    };
}

bool InRagdoll(Player* p) {
    bool joints = false;
    for (RagdollPart& part : p->ragdollParts)
        if (RigidBody* b = part.Body()) joints |= b->GetSceneObject().GetComponent<CharacterJoint>() != nullptr;
    Collider* capsule = p->GetComponent<Collider>();
    return joints && capsule && !capsule->Enabled();
}

// Stage 2 is the test stage that uses every command kind; stage 1 is the first stage played.
TEST(Run, StagesAreWonTappingOnEnemiesAndLostToAShotWithoutTapping) {
    struct Case {
        int level;
        RunWorld::Tapping tapping;
        UISTATE outcome;
    } cases[] = {
        {2, RunWorld::Tapping::OnEnemy, UISTATE::WIN},
        {2, RunWorld::Tapping::Never, UISTATE::LOSE},
        {1, RunWorld::Tapping::OnEnemy, UISTATE::WIN},
        {1, RunWorld::Tapping::Never, UISTATE::LOSE},
    };
    for (const Case& c : cases) {
        const bool taps = c.tapping == RunWorld::Tapping::OnEnemy;
        SCOPED_TRACE("stage " + std::to_string(c.level) + (taps ? " tapping" : " never tapping"));
        RunWorld w;
        ASSERT_TRUE(w.Load(c.level));
        w.state->userData.latestLevel = c.level + 1;  // no airdrop: a finish wins at once
        Trace(w);
        EXPECT_EQ(w.Run(c.tapping), c.outcome);
        ASSERT_TRUE(w.Character());
        EXPECT_EQ(InRagdoll(w.Character()), c.outcome == UISTATE::LOSE);
        EXPECT_EQ(w.ui->tempKill > 0, taps);
        if (!taps) {
            EXPECT_EQ(w.taps, 0);
        }
    }
}

TEST(Run, TheSameRunEndsTheSameWay) {
    auto run = [] {
        RunWorld w;
        EXPECT_TRUE(w.Load(2));
        const UISTATE end = w.Run(RunWorld::Tapping::OnEnemy);
        return std::make_tuple(end, w.taps, w.ui->tempKill, w.ui->tempCash, Time::FrameCount(),
                               w.Character() ? w.Character()->GetTransform().Position().x : 0.0f);
    };
    EXPECT_EQ(run(), run());
}

// After a loss the character lies where it fell; the next stage must get it back standing as
// it was built, or it slides through the stage lying down and "wins" without a tap.
TEST(Run, AfterALossTheNextStageStartsWithTheCharacterStanding) {
    RunWorld w;
    ASSERT_TRUE(w.Load(1));
    w.state->userData.latestLevel = 3;
    Player* p = w.Character();
    ASSERT_TRUE(p);
    // The pose the outfit was built with, for every object of the character.
    std::vector<std::pair<Transform*, std::pair<Vec3, Quat>>> rest;
    auto outfit = w.GetEngine().GetResources().Load<Template>("Prefabs/Player/A001");
    ASSERT_TRUE(outfit && outfit->Root());
    const SceneObject* fresh = outfit->Root();
    for (Transform* t : p->GetSceneObject().GetComponentsInChildren<Transform>(true)) {
        if (t == &p->GetTransform()) continue;
        Transform* twin =
            fresh->GetTransform().Find(t->GetSceneObject().Path().substr(p->GetSceneObject().Path().size() + 1));
        if (twin) rest.push_back({t, {twin->LocalPosition(), twin->LocalRotation()}});
    }
    ASSERT_GT(rest.size(), 10u);
    ASSERT_EQ(w.Run(RunWorld::Tapping::Never), UISTATE::LOSE);
    ASSERT_TRUE(InRagdoll(p));

    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(w.Load(level));
        ASSERT_EQ(w.Character(), p);
        EXPECT_FALSE(InRagdoll(p));
        for (RagdollPart& part : p->ragdollParts) {
            RigidBody* b = part.Body();
            ASSERT_TRUE(b);
            EXPECT_FALSE(b->GetSceneObject().GetComponent<CharacterJoint>());
            EXPECT_FALSE(b->UseGravity());
        }
        for (const Ref<RigidBody>& b : p->rbChild) {
            ASSERT_TRUE(b);
            EXPECT_LT(glm::length(b->Velocity()), 1e-3f) << b->GetSceneObject().Path();
        }
        EXPECT_FLOAT_EQ(p->rb->Mass(), 60.0f) << "the template's mass, not the ragdoll's";
        EXPECT_FALSE(p->rb->IsKinematic());
        ASSERT_TRUE(p->animator);
        EXPECT_TRUE(p->animator->Enabled());
        EXPECT_EQ(p->STATE(), CHARACTER_STATE::IDLE);
        // Bones the animation drives move from the rest pose; the others must be back in it.
        // (The aim marker "Direction" is placed by the idle stance itself.)
        for (const auto& [bone, pose] : rest) {
            const std::string& name = bone->GetSceneObject().Name();
            if (name.rfind("mixamorig", 0) == 0 || name == "Direction") continue;
            EXPECT_LT(glm::length(bone->LocalPosition() - pose.first), 0.05f) << name;
        }
        const float hipsHeight =
            p->GetTransform().Find("mixamorig:Hips")->Position().y - p->GetTransform().Position().y;
        EXPECT_GT(hipsHeight, 0.7f) << "standing, not lying";
    }
    // Standing again, the second stage plays as it should: won by tapping, within its time.
    Trace(w);
    EXPECT_EQ(w.Run(RunWorld::Tapping::OnEnemy, 120), UISTATE::WIN);
}

}  // namespace
