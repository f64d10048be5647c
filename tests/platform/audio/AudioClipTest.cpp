/*
 * Checks that AudioClip reads format, rate, channels and length from WAV and Ogg Vorbis data, and
 * that bad data gives null and a logged reason. The loading tests write a sound file under
 * Resources in a temporary directory, build a TestWorld on it and ask for the clip by its path
 * below Resources, without the extension. Bad data goes straight to FromMemory instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "support/TestWorld.h"

using namespace platform;
using audio_test::SineWav;
using audio_test::WriteFile;

namespace {

TEST(AudioClip, LoadsWavByResourcePath) {
    testing_support::TempDir assets;
    WriteFile(assets.Path() / "Resources/Sfx/Shot.wav", SineWav(0.1, 22050, 1));
    WriteFile(assets.Path() / "Resources/Music/Theme.wav", SineWav(0.25, 44100, 2));
    testing_support::TestWorld world(assets.Path());
    struct Case {
        const char* path;
        int rate, channels;
        float seconds;
    } cases[] = {{"Sfx/Shot", 22050, 1, 0.1f}, {"Music/Theme", 44100, 2, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto clip = world.GetEngine().GetResources().Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), c.path);
        EXPECT_EQ(clip->GetFormat(), AudioClip::Format::Wav);
        EXPECT_EQ(clip->Frequency(), c.rate);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_NEAR(clip->LengthSeconds(), c.seconds, 1e-3);
    }
}

TEST(AudioClip, RefusesFilesThatAreNotSound) {
    std::vector<uint8_t> noData = SineWav(0.1);
    // The RIFF header takes 12 bytes and the format chunk 8 + 16, so 36 bytes end just where the
    // data chunk would start.
    noData.resize(36);  // header up to the data chunk
    std::vector<uint8_t> noFormat = SineWav(0.1);
    noFormat[12] = 'x';  // "fmt " renamed
    // Carries the Ogg page magic but no Vorbis header, so it has to be refused for its content and
    // not for its container.
    std::vector<uint8_t> oggNotVorbis = {'O', 'g', 'g', 'S'};
    oggNotVorbis.resize(80, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a RIFF"},
        {"empty", {}, "not a RIFF"},
        {"no data", noData, "no data chunk"},
        {"no format", noFormat, "fmt"},
        {"ogg", oggNotVorbis, "Vorbis"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps one case's messages from satisfying the checks of the
        // next.
        LogCapture log;
        EXPECT_EQ(AudioClip::FromMemory(c.bytes, c.name), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.name));
    }
}

TEST(AudioClip, MissingResourceIsNullWithoutError) {
    testing_support::TempDir assets;
    testing_support::TestWorld world(assets.Path());
    LogCapture log;
    // A file that is absent is an ordinary result, unlike one that is present but broken, which
    // logs an error.
    EXPECT_EQ(world.GetEngine().GetResources().Load<AudioClip>("Sfx/Nothing"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(AudioClip, ReadsOggVorbisLength) {
    testing_support::TempDir assets;
    const auto file = assets.Path() / "Resources/Music/Theme.ogg";
    // sox does not create missing directories, so the path has to exist before it runs.
    std::filesystem::create_directories(file.parent_path());
    const std::string cmd = "sox -q -n -r 22050 -c 1 '" + file.string() + "' synth 0.75 sine 440 2>/dev/null";
    // A non-zero status covers both a missing sox and one without Ogg Vorbis support, so such
    // machines skip the test.
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(file)) GTEST_SKIP() << "sox cannot write Ogg Vorbis";
    testing_support::TestWorld world(assets.Path());
    auto clip = world.GetEngine().GetResources().Load<AudioClip>("Music/Theme");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetFormat(), AudioClip::Format::Ogg);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->LengthSeconds(), 0.75f, 0.01f);
}

}  // namespace
