/*
 * Checks what reaches the audio and vibration records when game code asks for a sound or a buzz.
 * The sound tests share a fixture that loads the clip tables and then clears the static play
 * record, so a test sees its own requests. Sounds are requested first and a frame is run before
 * the record is read. The vibration test builds its own world and compares the whole recorded
 * list.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Vibration.h"
#include "platform/io/Resources.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Preload is a task that needs simulated time, so the steps must come before a test looks
        // at the tables. Clearing last drops whatever was recorded during loading.
        world.sound->StartTask(world.sound->Preload());
        world.PhysicsSteps(60);
        AudioSystem::ClearRecord();
    }
    std::vector<AudioEvent> Plays() {
        std::vector<AudioEvent> out;
        for (const auto& e : AudioSystem::Recorded())
            if (e.kind == AudioEvent::Kind::Play) out.push_back(e);
        return out;
    }
    GameWorld world;
};

TEST_F(SoundFixture, PreloadFillsEveryTableSlotFromTheShippedClips) {
    ASSERT_EQ(world.sound->SFXClip.size(), 22u);
    // The index is cast straight to SFX, so the enum values must run from 0 to 21 in table order.
    for (size_t i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(world.sound->SFXClip[i]);
        EXPECT_EQ(world.sound->SFXClip[i]->Name(), SoundManager::ClipPath(static_cast<SFX>(i)));
    }
    ASSERT_EQ(world.sound->BGMClip.size(), 1u);
    EXPECT_TRUE(world.sound->BGMClip[0]);
    EXPECT_FLOAT_EQ(world.sound->audioSourceSFX->volume, 0.75f);
    EXPECT_FLOAT_EQ(world.sound->audioSourceBGM->volume, 1.0f);
}

TEST_F(SoundFixture, EffectsOverlapAndPlayTheirTableClip) {
    world.sound->PlaySFX(SFX::HITENEMY);
    world.sound->PlaySFX(SFX::HITENEMY);
    world.Frames(1);
    auto plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    for (const auto& p : plays) {
        EXPECT_EQ(p.clip, "Prefabs/Audio/SFX/GrumletHitted");
        EXPECT_TRUE(p.oneShot);
        EXPECT_FLOAT_EQ(p.volume, 0.75f);
    }
}

TEST_F(SoundFixture, MutingOneSourceLeavesTheOtherAudible) {
    struct Case {
        bool sound, music;
    } cases[] = {{false, true}, {true, false}, {true, true}};
    // The flags mean "audible", not "muted": {false, true} expects the effect muted and the music
    // not. Muted plays are still recorded, hence two plays in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << c.music);
        AudioSystem::ClearRecord();
        world.sound->MuteSound(c.sound);
        world.sound->MuteBGM(c.music);
        world.sound->PlayBGM(BGM::BGM);
        world.sound->PlaySFX(SFX::ACCEPT);
        world.Frames(1);
        auto plays = Plays();
        ASSERT_EQ(plays.size(), 2u);
        for (const auto& p : plays) {
            const bool isMusic = p.clip == "Prefabs/Audio/BGM/BGM";
            EXPECT_EQ(p.muted, isMusic ? !c.music : !c.sound);
            if (isMusic) {
                EXPECT_TRUE(p.loop);
            }
        }
    }
}

TEST_F(SoundFixture, NothingPlaysBeforeTheTablesExist) {
    // This second world never runs Preload. Plays() still sees its requests because the record is
    // static, not kept per world.
    GameWorld fresh;
    AudioSystem::ClearRecord();
    fresh.sound->PlaySFX(SFX::ACCEPT);
    fresh.sound->PlayBGM(BGM::BGM);
    fresh.Frames(1);
    EXPECT_TRUE(Plays().empty());
}

TEST(VibrationGate, VibratesOnlyWhileThePlayerAllowsIt) {
    GameWorld world;
    Vibration::ClearRecord();
    world.vib->Vib(200);
    world.state->userData.vibrate = false;
    world.vib->Vib(200);
    world.vib->DoVibrate(50);
    // Only the first call is recorded; with the flag off, both Vib and DoVibrate leave no entry.
    EXPECT_EQ(Vibration::Recorded(), std::vector<int>{200});
}

}  // namespace
