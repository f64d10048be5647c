// The settings screen over the real template: each switch flips its flag in the save record,
// saves it at once, shows its picture and reaches the sound manager.
#include <gtest/gtest.h>

#include "content/SoundManager.h"
#include "core/UserData.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Vibration.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "screens/ScreensWorld.h"
#include "screens/StageButton.h"
#include "screens/UIStageSelect.h"
#include "services/SDKController.h"
#include "shop/UISetting.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// The settings screen, opened from the main menu.
UISetting* OpenSettings(ScreensWorld& w) {
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Frames(1);
    w.ui->SetUIState(UISTATE::SETTING);
    w.Frames(1);
    return w.ui->UISetting ? w.ui->UISetting->GetComponent<UISetting>() : nullptr;
}

TEST(Settings, SwitchesAreSavedAtOnceAndApplied) {
    ScreensWorld w;
    UISetting* settings = OpenSettings(w);
    ASSERT_TRUE(settings && settings->sound && settings->music && settings->vibrate);
    struct Case {
        const char* name;
        Button* button;
        bool UserData::*flag;
    } cases[] = {{"sound", settings->sound.Get(), &UserData::sound},
                 {"music", settings->music.Get(), &UserData::music},
                 {"vibrate", settings->vibrate.Get(), &UserData::vibrate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w.state->userData.*c.flag);
        const size_t events = w.ui->analytics.size();
        c.button->Press();
        EXPECT_FALSE(w.state->userData.*c.flag);
        EXPECT_FALSE(UserData::Load().*c.flag) << "saved at once";
        ASSERT_EQ(w.ui->analytics.size(), events + 1);
        EXPECT_EQ(w.ui->analytics.back().name, "Sound");
        EXPECT_EQ(w.ui->analytics.back().value, 0);
        // The services get the new flag as a boolean, not as a number.
        SDKController* sdk = SDKController::Existing();
        ASSERT_TRUE(sdk);
        const SDKController::SentEvent* sent = nullptr;
        for (const SDKController::SentEvent& e : sdk->sent)
            if (e.service == "events") sent = &e;
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->name, "Sound");
        EXPECT_EQ(sent->parameter, "Sound");
        EXPECT_EQ(sent->value, AnalyticsValue(false));
    }
    SoundManager* sm = SoundManager::Instance();
    ASSERT_TRUE(sm && sm->audioSourceSFX && sm->audioSourceBGM);
    EXPECT_TRUE(sm->audioSourceSFX->mute);
    EXPECT_TRUE(sm->audioSourceBGM->mute);
    settings->sound->Press();
    EXPECT_FALSE(sm->audioSourceSFX->mute);
    EXPECT_TRUE(UserData::Load().sound);
}

TEST(Settings, VibrationOffStopsEveryVibration) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ScreensWorld w;
        w.state->userData.vibrate = on;
        w.ui->SetLevel(5);
        w.ui->SetUIState(UISTATE::STAGESELECT);
        w.Frames(1);
        // The record is shared by both passes of the loop. Clearing it here drops the first pass's
        // entries and anything recorded while the screen opened, leaving only the three actions
        // below.
        Vibration::ClearRecord();
        w.ui->stageBtn[2]->unlocked->Press();  // a stage button
        w.ui->uiStageSelect->MainMenu();       // the stage select's back button
        w.ui->uiStageSelect->PlayGame();       // and its play button
        // One entry of 50 for each of the three actions when the flag is on, and none at all when
        // it is off.
        const std::vector<int> expected = on ? std::vector<int>{50, 50, 50} : std::vector<int>();
        EXPECT_EQ(Vibration::Recorded(), expected);
    }
}

// Each switch's knob sits at the right end while its flag is on and slides to the left end
// when it is turned off, and back.
TEST(Settings, SwitchKnobSitsOnTheSideOfItsFlag) {
    ScreensWorld w;
    UISetting* settings = OpenSettings(w);
    ASSERT_TRUE(settings && settings->sound && settings->music && settings->vibrate);
    for (Button* b : {settings->sound.Get(), settings->music.Get(), settings->vibrate.Get()}) {
        SCOPED_TRACE(b->GetSceneObject().GetTransform().Parent()->GetSceneObject().Name());
        Transform* knobT = b->GetSceneObject().GetTransform().Find("Knob");
        ASSERT_TRUE(knobT);
        auto* knob = knobT->GetSceneObject().GetComponent<RectTransform>();
        ASSERT_TRUE(knob);
        const float on = knob->AnchoredPosition().x;
        b->Press();
        w.RealSeconds(0.5);
        const float off = knob->AnchoredPosition().x;
        EXPECT_LE(off, on - 100) << "turned off, the knob moves to the left end";
        b->Press();
        w.RealSeconds(0.5);
        EXPECT_FLOAT_EQ(knob->AnchoredPosition().x, on);
    }
}

}  // namespace
