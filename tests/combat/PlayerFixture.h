/*
 * Gives derived tests a world in which the outfit is instantiated, registered as world.run->player
 * and one frame old. Tests reach it through root and player, and find its bones with Bone and the
 * path constants at the end.
 */
#pragma once
// A headless world holding the real outfit "Prefabs/Player/A001" as the game's character.
#include <gtest/gtest.h>

#include <string>

#include "combat/Player.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/GameWorld.h"

namespace combat_test {

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No saved weapon: the character's own weapon request finds nothing and equips nothing.
        world.state->userData.equippedWeapon = "";
        outfit = world.GetEngine().GetResources().Load<platform::Template>("Prefabs/Player/A001");
        ASSERT_TRUE(outfit);
        root = world.GetScene().Instantiate(outfit);
        ASSERT_TRUE(root);
        player = root->GetComponent<Player>();
        ASSERT_TRUE(player);
        // Registered before the first frame, so that whatever runs in that frame already finds the
        // character.
        world.run->player = platform::Ref<Player>(player);
        world.Frames(1);
    }
    // The time scale is static and outlives the world, so a test that slows it down would
    // otherwise change the speed of the next one.
    void TearDown() override { platform::Time::SetTimeScale(1); }

    platform::Transform* Bone(const std::string& path) const { return root->GetTransform().Find(path); }

    testing_support::GameWorld world{{}, false};
    std::shared_ptr<platform::Template> outfit;
    platform::SceneObject* root = nullptr;
    Player* player = nullptr;
};

inline const char* const kHips = "mixamorig:Hips";
inline const char* const kSpine = "mixamorig:Hips/mixamorig:Spine";
inline const char* const kGunPoint = "mixamorig:Hips/mixamorig:Spine/mixamorig:RightArm/Right_GunPoint";

}  // namespace combat_test
