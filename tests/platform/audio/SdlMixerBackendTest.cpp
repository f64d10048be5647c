/*
 * Checks the SDL_mixer backend on SDL's dummy audio driver, first by driving voices directly
 * through SdlMixerBackend and then through AudioSystem, which chooses between the device and the
 * recording backend. Tests that need a device skip themselves when it cannot start. Apart from the
 * short sound in the fallback test and the one made by sox, the clips are generated tones of 2
 * seconds, long enough to be still sounding when a test asks.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// The dummy driver plays in real time into nothing, so these tests never wait for a sound.
class SdlMixerBackendTest : public ::testing::Test {
protected:
    // SDL reads this variable when its audio starts, so it must be set before a test opens the
    // device. The last argument replaces a value that is already there.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Removed so that later tests in the same process do not inherit the driver.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    static std::shared_ptr<const AudioClip> Clip(double seconds) {
        return AudioClip::FromMemory(audio_test::SineWav(seconds), "tone");
    }
    static AudioPlayRequest Request(std::shared_ptr<const AudioClip> clip, bool loop) {
        AudioPlayRequest r;
        r.clip = std::move(clip);
        r.sourceName = "Speaker";
        r.volume = 0.5f;
        r.loop = loop;
        return r;
    }
};

TEST_F(SdlMixerBackendTest, PlaysPausesAndStopsOnTheDevice) {
    LogCapture log;
    auto device = SdlMixerBackend::Open();
    if (!device) GTEST_SKIP() << "SDL audio cannot start here";
    auto tone = Clip(2.0);
    const VoiceId a = device->Play(Request(tone, true));
    const VoiceId b = device->Play(Request(tone, false));
    // Zero stands for no voice, which is also why IsPlaying(0) has to be false further down.
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));

    device->SetPaused(true);
    // A sound started during a pause must still get a valid voice, held until the pause ends.
    const VoiceId c = device->Play(Request(tone, false));
    EXPECT_TRUE(device->IsPlaying(c));  // paused counts as playing
    device->SetVolume(c, 0, true);
    device->SetPaused(false);

    device->Stop(a);
    EXPECT_FALSE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));
    EXPECT_FALSE(device->IsPlaying(0));
    // Counted before the second Open below, which logs a warning on purpose.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // device still holds the audio device here, so this attempt has to fail.
    EXPECT_EQ(SdlMixerBackend::Open(), nullptr);  // one owner of the device at a time
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already open"));
}

TEST_F(SdlMixerBackendTest, ManyOverlappingSoundsGetChannels) {
    auto device = SdlMixerBackend::Open();
    if (!device) GTEST_SKIP() << "SDL audio cannot start here";
    auto tone = Clip(2.0);
    std::vector<VoiceId> voices;
    // SDL_mixer has 8 mixing channels by default, so 40 sounds at once need the backend to
    // allocate more instead of refusing new sounds or cutting off older ones.
    for (int i = 0; i < 40; ++i) voices.push_back(device->Play(Request(tone, false)));
    for (VoiceId v : voices) EXPECT_TRUE(device->IsPlaying(v));
}

TEST_F(SdlMixerBackendTest, DecodesOggVorbisClips) {
    testing_support::TempDir dir;
    const auto file = dir.Path() / "tone.ogg";
    const std::string cmd = "sox -q -n -r 44100 -c 2 '" + file.string() + "' synth 1 sine 440 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "sox cannot write Ogg Vorbis";
    auto device = SdlMixerBackend::Open();
    if (!device) GTEST_SKIP() << "SDL audio cannot start here";
    auto clip = AudioClip::FromFile(file);
    ASSERT_NE(clip, nullptr);
    // Capture starts once the file is loaded, so the warning count covers playing alone.
    LogCapture log;
    const VoiceId v = device->Play(Request(clip, false));
    EXPECT_NE(v, 0u);
    EXPECT_TRUE(device->IsPlaying(v));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(SdlMixerBackendTest, AudioSystemUsesTheDeviceWhenAsked) {
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    AudioSystem::UseDevice(true);
    // AudioSystem carries on with the recording backend when the device cannot start, so the test
    // asks which one is in use before relying on it.
    if (!AudioSystem::Get().UsingDevice()) GTEST_SKIP() << "SDL audio cannot start here";
    EXPECT_STREQ(AudioSystem::Get().Backend().Name(), "sdl_mixer");
    auto* s = world.Create("Music")->AddComponent<AudioSource>();
    // The source holds a pointer to a non-const clip, while the helper returns a const one.
    s->clip = std::const_pointer_cast<AudioClip>(Clip(2.0));
    s->loop = true;
    s->Play();
    world.Frames(2);
    EXPECT_TRUE(s->IsPlaying());
    // Sounds played on the device do not enter the record, which belongs to the recording backend.
    EXPECT_TRUE(AudioSystem::Recorded().empty());

    AudioSystem::UseDevice(false);  // what was playing stops with the device
    EXPECT_FALSE(s->IsPlaying());
    // The source needs no new setup after the switch; its next Play goes into the record.
    s->Play();
    EXPECT_EQ(AudioSystem::Recorded().size(), 1u);
}

TEST_F(SdlMixerBackendTest, FallsBackToRecordingWithoutADevice) {
    // Replaces the dummy driver chosen in SetUp with a name SDL does not know, so that opening
    // fails. It has to come before UseDevice.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    LogCapture log;
    AudioSystem::UseDevice(true);
    EXPECT_FALSE(AudioSystem::Get().UsingDevice());
    EXPECT_STREQ(AudioSystem::Get().Backend().Name(), "recording");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no audio device"));
    auto* s = world.Create("SFX")->AddComponent<AudioSource>();
    s->PlayOneShot(std::const_pointer_cast<AudioClip>(Clip(0.1)));
    EXPECT_EQ(AudioSystem::Recorded().size(), 1u);
}

}  // namespace
