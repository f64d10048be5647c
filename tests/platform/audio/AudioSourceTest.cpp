/*
 * Exercises audio sources inside a test world and judges them by the event record that AudioSystem
 * keeps, not by any sound output. The fixture writes two short WAV clips, loads them through the
 * engine's resources and hands out sources on fresh objects. A test then acts on a source, often
 * advances frames or real seconds, and counts the plays, stops, volume changes, pauses and resumes
 * left in the record. The record is shared by all sources and keeps growing, so a test that
 * measures a single step clears it first.
 */
#include <gtest/gtest.h>

#include "TestSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TestWorld.h"

using namespace platform;
using audio_test::SineWav;
using audio_test::WriteFile;
using Kind = AudioEvent::Kind;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    // The WAV files must be on disk before Clip asks for them. A fatal assert here keeps the test
    // body from running with null clips.
    void SetUp() override {
        RegisterAudioComponents();
        WriteFile(assets_.Path() / "Resources/Sfx/Shot.wav", SineWav(0.1));
        WriteFile(assets_.Path() / "Resources/Music/Theme.wav", SineWav(0.5));
        world_ = std::make_unique<testing_support::TestWorld>(assets_.Path());
        shot_ = Clip("Sfx/Shot");
        theme_ = Clip("Music/Theme");
        ASSERT_TRUE(shot_ && theme_);
    }

    std::shared_ptr<AudioClip> Clip(const std::string& path) {
        return world_->GetEngine().GetResources().Load<AudioClip>(path);
    }
    AudioSource* Source(const std::string& name) { return world_->Create(name)->AddComponent<AudioSource>(); }
    // Returns copies in recorded order, so index 0 is the earliest event and the result stays
    // valid after the record is cleared.
    static std::vector<AudioEvent> Events(Kind kind) {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e : AudioSystem::Recorded())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    // Declared before the world and clips because members are destroyed in reverse order: the
    // folder outlives everything loaded from it.
    testing_support::TempDir assets_;
    std::unique_ptr<testing_support::TestWorld> world_;
    std::shared_ptr<AudioClip> shot_, theme_;
};

TEST_F(AudioSourceTest, OneShotsInOneFrameOverlap) {
    AudioSource* fx = Source("SFX");
    fx->volume = 0.75f;
    world_->Frames(1);
    fx->PlayOneShot(shot_);
    fx->PlayOneShot(shot_);
    fx->PlayOneShot(shot_, 0.5f);

    auto plays = Events(Kind::Play);
    ASSERT_EQ(plays.size(), 3u);
    // The one-shot's own scale multiplies the source volume: 0.75 * 0.5 = 0.375 for the third.
    const float volumes[] = {0.75f, 0.75f, 0.375f};
    for (size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plays[i].clip, "Sfx/Shot");
        EXPECT_EQ(plays[i].source, "SFX");
        EXPECT_TRUE(plays[i].oneShot);
        EXPECT_FALSE(plays[i].loop);
        EXPECT_FLOAT_EQ(plays[i].volume, volumes[i]);
        EXPECT_EQ(plays[i].frame, plays[0].frame);
    }
    // Separate voices show that the second shot did not replace the first.
    EXPECT_NE(plays[0].voice, plays[1].voice);
    EXPECT_TRUE(fx->IsPlaying());
    world_->RealSeconds(0.5);
    EXPECT_FALSE(fx->IsPlaying());  // a 0.1 s clip has ended by itself
    EXPECT_TRUE(Events(Kind::Stop).empty());
}

TEST_F(AudioSourceTest, MuteActsOnItsOwnSourceOnly) {
    // All four combinations are tried, so a mute that leaks to the other source fails in one of
    // the mixed rows.
    struct Case {
        bool fxMute, musicMute;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    AudioSource* fx = Source("SFX");
    AudioSource* music = Source("Music");
    fx->volume = 0.75f;
    music->loop = true;
    music->clip = theme_;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fx muted " << c.fxMute << ", music muted " << c.musicMute);
        // Each pass expects exactly two plays, so those of the pass before must go. The music may
        // still be looping from then; playing it again restarts it.
        AudioSystem::ClearRecord();
        fx->mute = c.fxMute;
        music->mute = c.musicMute;
        music->Play();
        fx->PlayOneShot(shot_);
        auto plays = Events(Kind::Play);
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_EQ(plays[0].source, "Music");
        // The music volume is never set here, so the unmuted value is the default of 1.
        EXPECT_FLOAT_EQ(plays[0].volume, c.musicMute ? 0.0f : 1.0f);
        EXPECT_EQ(plays[0].muted, c.musicMute);
        EXPECT_EQ(plays[1].source, "SFX");
        EXPECT_FLOAT_EQ(plays[1].volume, c.fxMute ? 0.0f : 0.75f);
        EXPECT_EQ(plays[1].muted, c.fxMute);
        EXPECT_TRUE(music->IsPlaying());  // muted sounds still play, silently
    }
}

TEST_F(AudioSourceTest, MuteAndVolumeReachSoundsAlreadyPlaying) {
    AudioSource* fx = Source("SFX");
    AudioSource* music = Source("Music");
    music->loop = true;
    music->clip = theme_;
    music->Play();
    world_->Frames(1);
    // Drops the initial play, leaving only what the mute changes cause.
    AudioSystem::ClearRecord();

    fx->mute = true;  // nothing of the effect source is playing
    music->mute = true;
    world_->Frames(1);
    auto changes = Events(Kind::Volume);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].source, "Music");
    EXPECT_TRUE(changes[0].muted);
    EXPECT_FLOAT_EQ(changes[0].volume, 0.0f);

    AudioSystem::ClearRecord();
    music->mute = false;
    music->volume = 0.4f;
    // Unmuting and the new volume are merged into one event, and the second frame adds no repeat:
    // a change is reported once, not per frame.
    world_->Frames(2);
    changes = Events(Kind::Volume);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].muted);
    EXPECT_FLOAT_EQ(changes[0].volume, 0.4f);
    EXPECT_TRUE(music->IsPlaying());

    // A one-shot started after a volume change must not hide the change from older ones.
    fx->mute = false;
    // The longer clip serves as the older sound, since it must still be playing when the volume
    // changes below.
    fx->PlayOneShot(theme_);
    world_->Frames(1);
    AudioSystem::ClearRecord();
    fx->volume = 0.5f;
    // This shot already starts at 0.5, so only the theme, started at the earlier volume, needs a
    // volume event.
    fx->PlayOneShot(shot_);
    world_->Frames(1);
    changes = Events(Kind::Volume);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].clip, "Music/Theme");
    EXPECT_FLOAT_EQ(changes[0].volume, 0.5f);
}

TEST_F(AudioSourceTest, PlayLoopsOrEndsAndStopStops) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        AudioSystem::ClearRecord();
        // Every pass gets a new source, so no state carries over from the looping case to the
        // single play.
        AudioSource* s = Source("Music");
        s->clip = theme_;
        s->loop = loop;
        s->Play();
        world_->RealSeconds(2.0);  // four times the clip
        EXPECT_EQ(s->IsPlaying(), loop);
        s->Stop();
        EXPECT_FALSE(s->IsPlaying());
        // Only a sound still playing leaves a stop in the record.
        EXPECT_EQ(Events(Kind::Stop).size(), loop ? 1u : 0u);
        ASSERT_EQ(Events(Kind::Play).size(), 1u);
        EXPECT_EQ(Events(Kind::Play)[0].loop, loop);
        EXPECT_FALSE(Events(Kind::Play)[0].oneShot);
    }
}

TEST_F(AudioSourceTest, PlayRestartsTheOwnVoiceAndStopEndsOneShotsToo) {
    AudioSource* s = Source("Music");
    s->clip = theme_;
    s->loop = true;
    s->Play();
    // Playing again ends the source's current voice first, which gives two plays but only one
    // stop, carrying the first voice's id.
    s->Play();
    auto plays = Events(Kind::Play);
    auto stops = Events(Kind::Stop);
    ASSERT_EQ(plays.size(), 2u);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].voice, plays[0].voice);

    s->PlayOneShot(shot_);
    s->Stop();
    // The total is cumulative: one stop from the restart, then one for the looping voice and one
    // for the one-shot.
    EXPECT_EQ(Events(Kind::Stop).size(), 3u);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, MissingClipPlaysNothingAndWarnsOnce) {
    // This load runs before the log capture starts, so anything it logs is not counted below.
    EXPECT_EQ(Clip("Sfx/Nope"), nullptr);
    AudioSource* s = Source("SFX");
    LogCapture log;
    s->Play();
    s->PlayOneShot(nullptr);
    s->PlayOneShot(Clip("Sfx/Nope"));
    world_->Frames(2);
    EXPECT_TRUE(Events(Kind::Play).empty());
    EXPECT_FALSE(s->IsPlaying());
    // Three futile attempts, one with no clip set and two with a null clip, share a single warning
    // that names the source. The repeated failed load inside the capture must not add another.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SFX"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEverySound) {
    AudioSource* s = Source("Music");
    s->clip = theme_;
    s->Play();
    // The pause is set through AudioListener and lifted through AudioSystem, which shows that both
    // work on one switch.
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioSystem::Paused());
    s->PlayOneShot(shot_);  // starts paused
    // Two seconds is longer than either clip, so a source still playing afterwards means that
    // positions did not advance.
    world_->RealSeconds(2.0);
    EXPECT_TRUE(s->IsPlaying());
    // One event covers the whole pause, although two sounds are held.
    ASSERT_EQ(Events(Kind::Pause).size(), 1u);

    AudioSystem::SetPaused(false);
    EXPECT_FALSE(AudioListener::Pause());
    EXPECT_EQ(Events(Kind::Resume).size(), 1u);
    // By now the 0.1 s shot is over but the 0.5 s theme is not, so the theme alone keeps the
    // source playing. Another second takes it past its end.
    world_->RealSeconds(0.2);
    EXPECT_TRUE(s->IsPlaying());  // the 0.5 s clip resumes where it stopped
    world_->RealSeconds(1.0);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, ApplicationPausePausesAudio) {
    AudioSource* s = Source("Music");
    s->clip = theme_;
    s->loop = true;
    s->Play();
    world_->GetEngine().SetApplicationPaused(true);
    world_->Frames(1);
    EXPECT_EQ(Events(Kind::Pause).size(), 1u);
    EXPECT_FALSE(AudioSystem::Paused());  // the game's own pause switch is untouched
    world_->GetEngine().SetApplicationPaused(false);
    world_->Frames(1);
    EXPECT_EQ(Events(Kind::Resume).size(), 1u);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, TemplateSourcePlaysOnAwakeAndStopsWithItsObject) {
    SceneObject* box = world_->FromJson(R"({"name": "Jukebox", "components": [
        {"type": "AudioSource", "clip": "Music/Theme", "volume": 0.5, "loop": true}]})");
    ASSERT_NE(box, nullptr);
    SceneObject* copy = world_->GetScene().Instantiate(*box);
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    // Compares pointers: the copy shares the clip instance loaded in the fixture instead of
    // holding a second one.
    EXPECT_EQ(copied->clip, theme_);
    EXPECT_FLOAT_EQ(copied->volume, 0.5f);

    auto plays = Events(Kind::Play);
    // Nothing calls Play here. The object built from JSON starts its own sound, and so does the
    // copy made from it.
    ASSERT_EQ(plays.size(), 2u);
    for (const AudioEvent& e : plays) {
        EXPECT_EQ(e.clip, "Music/Theme");
        EXPECT_TRUE(e.loop);
        EXPECT_FLOAT_EQ(e.volume, 0.5f);
    }
    EXPECT_EQ(plays[0].source, box->Name());

    copy->SetActive(false);
    EXPECT_FALSE(copied->IsPlaying());
    copy->SetActive(true);  // enabling plays again
    EXPECT_TRUE(copied->IsPlaying());
    // Two initial plays plus one from switching the copy back on.
    EXPECT_EQ(Events(Kind::Play).size(), 3u);

    Destroy(box);
    // The frame lets the destruction take effect before stops are counted: one from deactivating
    // the copy, one from the destroyed box. The copy plays on, independent of its template.
    world_->Frames(1);
    EXPECT_EQ(Events(Kind::Stop).size(), 2u);
    EXPECT_TRUE(copied->IsPlaying());
}

TEST_F(AudioSourceTest, InactiveSourceRefusesToPlay) {
    AudioSource* s = Source("SFX");
    s->GetSceneObject().SetActive(false);
    LogCapture log;
    // Refusal means a warning and no play event, rather than a sound held back until the object
    // becomes active.
    s->PlayOneShot(shot_);
    EXPECT_TRUE(Events(Kind::Play).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

}  // namespace
