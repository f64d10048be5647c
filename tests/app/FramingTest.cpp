// The start scene's camera frames the run as a player needs it, in a 9:16 window: the running
// character's whole body on screen (also at the top of a leap), and while an
// aim window is open both the aim target and the point the laser ends at (the enemy being aimed
// at) on screen, above the character; the whole character in the shop pose, in front of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/RegisterComponents.h"
#include "combat/LaserAim.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "flow/GameManager.h"
#include "platform/app/App.h"
#include "platform/device/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "screens/UIManager.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// The window size in pixels, 540 / 960 = 9 / 16. SetUp gives it to the screen and the bounds
// checks compare against it, so both follow a change here.
constexpr float kWidth = 540, kHeight = 960;
constexpr float kBodyHeight = 1.9f, kBodyHalfWidth = 0.45f;  // the character's box about its feet

// The screen rectangle round a set of projected points. It starts inside out (minimum 1e9, maximum
// -1e9) so that the first point sets all four edges. `behind` is kept apart because a point behind
// the camera can still project to coordinates within the window.
struct ScreenBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool behind = false;
    bool Inside() const { return !behind && x0 >= 0 && y0 >= 0 && x1 <= kWidth && y1 <= kHeight; }
    float CentreX() const { return (x0 + x1) / 2; }
};

// Projects the eight corners of the upright box that stands on `feet`: 0.45 to either side in x
// and z, and from 0 to 1.9 in y. One corner at or behind the camera plane is enough to fail
// Inside.
ScreenBox Project(const Camera& cam, const Vec3& feet) {
    ScreenBox b;
    for (float dx : {-kBodyHalfWidth, kBodyHalfWidth})
        for (float dy : {0.0f, kBodyHeight})
            for (float dz : {-kBodyHalfWidth, kBodyHalfWidth}) {
                const Vec3 s = cam.WorldToScreenPoint(feet + Vec3(dx, dy, dz));
                b.behind = b.behind || s.z <= 0;
                b.x0 = std::min(b.x0, s.x);
                b.x1 = std::max(b.x1, s.x);
                b.y0 = std::min(b.y0, s.y);
                b.y1 = std::max(b.y1, s.y);
            }
    return b;
}

class Framing : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents();
        Screen::SetSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
        ASSERT_TRUE(App::LoadStartScene(world.GetEngine(), App::StartScenePath(SLOWFIRE_SOURCE_ASSETS), {}));
        // Loading and the opening transition take a varying number of frames, so this polls, with
        // 3000 as the limit that turns a hang into a failure. The 15 frames after it let the view
        // settle before a test reads it.
        for (int i = 0; i < 3000 && !Standing(); ++i) world.Frames(1);
        ASSERT_TRUE(Standing());
        world.Frames(15);
    }
    // True once the main menu is up with no transition running and the character is active. The
    // instances may not exist in early frames, so each pointer is tested before it is followed.
    bool Standing() {
        UIManager* ui = UIManager::Instance();
        RunState* run = RunState::Instance();
        GameManager* gm = GameManager::Instance();
        Player* p = run ? run->player.Get() : nullptr;
        return ui && ui->currState == UISTATE::MAINMENU && !ui->TransitionRunning() && p &&
               p->GetSceneObject().ActiveInHierarchy() && gm && gm->commanders;
    }
    // Follows both pointers unchecked; SetUp has already required Standing, which tests them.
    Player& Character() { return *RunState::Instance()->player; }
    testing_support::TestWorld world;
};

bool OnScreen(const Vec3& s) { return s.z > 0 && s.x >= 0 && s.x <= kWidth && s.y >= 0 && s.y <= kHeight; }

TEST_F(Framing, TheRunningCharacterStaysWholeAndWhatItAimsAtIsOnScreen) {
    UIManager::Instance()->StartGame();
    int frames = 0, aimFrames = 0, enemyFrames = 0;
    // At most 1200 frames; the run may end sooner by clearing isPlaying.
    for (; frames < 30 * 40 && RunState::Instance()->isPlaying; ++frames) {
        world.Frames(1);
        Camera* cam = Camera::Main();
        ASSERT_TRUE(cam);
        Player& p = Character();
        const Vec3 feet = p.GetTransform().Position();
        const ScreenBox body = Project(*cam, feet);
        ASSERT_TRUE(body.Inside()) << "frame " << frames << ": the character leaves the screen at y " << feet.y << " ("
                                   << body.x0 << ".." << body.x1 << ", " << body.y0 << ".." << body.y1 << ")";
        LaserAim* laser = p.laserAim.Get();
        SceneObject* target = p.aimTarget.Get();
        if (laser && laser->isRendering && target) {
            ++aimFrames;
            const Vec3 s = cam->WorldToScreenPoint(target->GetTransform().Position());
            ASSERT_TRUE(OnScreen(s)) << "frame " << frames << ": the aim at (" << s.x << ", " << s.y
                                     << ") is off screen";
            if (laser->OnLivingEnemy()) {
                ++enemyFrames;
                const Vec3 e = cam->WorldToScreenPoint(laser->AimPoint());
                ASSERT_TRUE(OnScreen(e)) << "frame " << frames << ": the enemy aimed at, at (" << e.x << ", " << e.y
                                         << "), is off screen";
            }
        }
    }
    // The checks in the loop pass trivially if the run stops at once or no aim window opens, so
    // these counts prove that each kind of check really ran.
    EXPECT_GT(frames, 60);
    EXPECT_GT(aimFrames, 0) << "no aim window opened";
    EXPECT_GT(enemyFrames, 0) << "the laser never met an enemy";
}

TEST_F(Framing, TheShopPoseShowsTheWholeCharacterAndLeavingItGivesBackTheRunningView) {
    Transform& cam = Camera::Main()->GetTransform();
    // Copies, since `cam` refers to the live transform, which the shop pose moves.
    const Vec3 runningPos = cam.Position();
    const Quat runningRot = cam.Rotation();
    UIManager::Instance()->SetShop();
    world.RealSeconds(1.0);
    const ScreenBox body = Project(*Camera::Main(), Character().GetTransform().Position());
    EXPECT_TRUE(body.Inside()) << body.x0 << ".." << body.x1 << ", " << body.y0 << ".." << body.y1;
    // The body must be taller than 960 * 0.12 = 115.2 pixels, so that a distant, tiny character
    // does not pass as whole.
    EXPECT_GT(body.y1 - body.y0, kHeight * 0.12f) << "a close-up";
    const Vec3 toCharacter = Character().GetTransform().Position() - cam.Position();
    EXPECT_GT(glm::dot(cam.Forward(), toCharacter), 0) << "the shop camera faces the character";

    UIManager::Instance()->SetMain();
    world.RealSeconds(1.0);
    EXPECT_LT(glm::length(cam.Position() - runningPos), 0.5f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.999 allows about 5 degrees of difference.
    EXPECT_GT(std::abs(glm::dot(cam.Rotation(), runningRot)), 0.999f)
        << "the running view's own angle, not a fixed one";
}

}  // namespace
