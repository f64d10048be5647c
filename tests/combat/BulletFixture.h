/*
 * Spawn is the base of the other placing helpers: it reports a template that fails to load and
 * returns null, which SpawnEnemy and Fire pass on to the test. SetUp finishes loading sounds
 * before it clears the audio record, so SFXPlays counts from the start of the test body. Time
 * settings are shared by the process and are reset after each test.
 */
#pragma once
// A game world with the shipped content, the sound tables filled and helpers to place
// templates and fire projectiles by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "content/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/GameWorld.h"

namespace combat_test {

class BulletFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Preloading runs as a task, so the world is stepped until it has had time to finish: 60
        // steps of 0.02 s are 1.2 s.
        world.sound->StartTask(world.sound->Preload());
        world.PhysicsSteps(60);
        platform::AudioSystem::ClearRecord();
        // Keep the test character out of the way unless a test puts it somewhere.
        world.player->GetTransform().SetPosition(platform::Vec3(-100, 0, 0));
    }
    void TearDown() override {
        // A lost run leaves a time scale of 0.6 and a step of 0.012, which would otherwise carry
        // over into the next test.
        platform::Time::SetTimeScale(1);
        platform::Time::SetFixedDeltaTime(0.02f);
    }

    platform::SceneObject* Spawn(const std::string& path, platform::Vec3 at) {
        auto t = world.GetEngine().GetResources().Load<platform::Template>(path);
        EXPECT_TRUE(t && t->Root()) << path;
        if (!t || !t->Root()) return nullptr;
        platform::SceneObject* o = world.GetScene().Instantiate(*t);
        // Set after instantiating, so it replaces any position stored in the template.
        o->GetTransform().SetPosition(at);
        return o;
    }
    Enemy* SpawnEnemy(const std::string& path, platform::Vec3 at) {
        platform::SceneObject* o = Spawn(path, at);
        return o ? o->GetComponent<Enemy>() : nullptr;
    }
    // A projectile from `from` towards `to`, launched at once.
    Bullet* Fire(platform::Vec3 from, platform::Vec3 to, bool fromPlayer = true, int damage = 1,
                 const std::string& path = "Prefabs/Bullets/PlayerBullet") {
        platform::SceneObject* o = Spawn(path, from);
        Bullet* b = o ? o->GetComponent<Bullet>() : nullptr;
        if (!b) return nullptr;
        b->fromPlayer = fromPlayer;
        b->damage = damage;
        // The projectile must face its target before Launch, which sends it along its forward
        // direction.
        o->GetTransform().LookAt(to);
        b->Launch();
        // Only player shots join the run's holder; enemy shots are left out.
        if (fromPlayer) world.run->bulletHolder.emplace_back(b);
        return b;
    }
    int SFXPlays(const std::string& clip) {
        int n = 0;
        for (const auto& e : platform::AudioSystem::Recorded())
            if (e.kind == platform::AudioEvent::Kind::Play && e.clip == clip) ++n;
        return n;
    }
    // Objects already marked for destruction are skipped, as they can still be found in the scene
    // until they are removed.
    std::vector<platform::SceneObject*> Named(const std::string& name) {
        std::vector<platform::SceneObject*> out;
        for (platform::Transform* t : world.GetScene().FindObjectsOfType<platform::Transform>())
            if (t->GetSceneObject().Name() == name && !t->GetSceneObject().IsDestroyRequested())
                out.push_back(&t->GetSceneObject());
        return out;
    }

    testing_support::GameWorld world;
};

}  // namespace combat_test
