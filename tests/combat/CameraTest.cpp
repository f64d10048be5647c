/*
 * Puts a MainCamera on the main camera, points it at the outfit from CharacterTest and checks
 * where it places itself. Each test sets the transforms of character and camera, lets frames pass
 * and reads the camera back. The rules covered are the offset from the character, the damping of
 * height and yaw, and leaving the camera alone while it has no target or is disabled.
 */
#include <gtest/gtest.h>

#include "combat/MainCamera.h"
#include "combat/PlayerFixture.h"
#include "platform/render/Camera.h"

using namespace platform;
using combat_test::CharacterTest;

namespace {

class CameraTest : public CharacterTest {
protected:
    // The base SetUp has to come first, because it creates root, which becomes the follow target.
    void SetUp() override {
        CharacterTest::SetUp();
        Camera* c = Camera::Main();
        ASSERT_TRUE(c);
        cam = &c->GetTransform();
        follow = c->GetSceneObject().AddComponent<MainCamera>();
        follow->SetTarget(&root->GetTransform());
    }
    Transform* cam = nullptr;
    MainCamera* follow = nullptr;
};

// The expected place is the character plus (3, 5, 0), less 6 along the camera's yaw. At yaw 90
// from (10, 2, 0) that gives x = 10 + 3 - 6 = 7 and z = 0.
TEST_F(CameraTest, SitsBehindTheHeadingThreeFurtherAlongX) {
    struct Case {
        Vec3 character;
        float cameraYaw;
        Vec3 expected;
    } cases[] = {
        {{10, 2, 0}, 0, {13, 7, -6}},
        {{-4, 1, 2}, 0, {-1, 6, -4}},
        {{10, 2, 0}, 90, {7, 7, 0}},  // placed along the camera's own yaw, not the character's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraYaw);
        root->GetTransform().SetPosition(c.character);
        root->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
        cam->SetEulerAngles(Vec3(10, c.cameraYaw, 0));
        cam->SetPosition(Vec3(0, c.character.y + 5, 0));  // height settled
        world.Frames(1);
        EXPECT_NEAR(glm::length(cam->Position() - c.expected), 0, 1e-3);
        // The camera's orientation is never touched.
        EXPECT_NEAR(cam->EulerAngles().y, c.cameraYaw, 1e-3);
        EXPECT_NEAR(cam->EulerAngles().x, 10, 1e-3);
    }
}

TEST_F(CameraTest, FollowsAMovingCharacter) {
    root->GetTransform().SetPosition(Vec3(0, 0, 0));
    world.Frames(1);
    root->GetTransform().SetPosition(Vec3(20, 0, 0));
    world.Frames(1);
    EXPECT_NEAR(cam->Position().x, 23, 1e-3);
}

TEST_F(CameraTest, HeightClosesAShareOfTheGapThatScalesWithTime) {
    struct Case {
        float scale;
        float share;
    } cases[] = {{1.0f, 0.06f}, {0.6f, 0.036f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Time::SetTimeScale(c.scale);
        // Lets the new time scale take hold before the gap is set up.
        world.Frames(2);
        root->GetTransform().SetPosition(Vec3(0, 2, 0));
        cam->SetPosition(Vec3(0, 0, 0));  // gap to 7 is 7
        world.Frames(1);
        // One frame closes 0.42 of the 7 at scale 1 and 0.252 at scale 0.6.
        EXPECT_NEAR(cam->Position().y, 7 * c.share, 1e-4);
    }
}

TEST_F(CameraTest, YawDampingBlendsThePlacementYaw) {
    follow->rotationDamping = 25;  // × 0.02 = half way
    root->GetTransform().SetPosition(Vec3(0, 0, 0));
    root->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    cam->SetEulerAngles(Vec3(0, 0, 0));
    world.Frames(1);
    // Half way from 0 to 90 is 45 degrees, where sine and cosine are both sqrt(0.5), so x is about
    // -1.24 and z about -4.24.
    const float s = std::sqrt(0.5f) * 6;
    EXPECT_NEAR(cam->Position().x, -s + 3, 1e-3);
    EXPECT_NEAR(cam->Position().z, -s, 1e-3);
}

TEST_F(CameraTest, NoTargetOrDisabledLeavesTheCameraAlone) {
    cam->SetPosition(Vec3(1, 2, 3));
    follow->SetTarget(nullptr);
    world.Frames(2);
    EXPECT_EQ(cam->Position(), Vec3(1, 2, 3));
    follow->SetTarget(&root->GetTransform());
    follow->SetEnabled(false);
    world.Frames(2);
    EXPECT_EQ(cam->Position(), Vec3(1, 2, 3));
}

}  // namespace
