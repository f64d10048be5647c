// The shipped effects and sounds as a player meets them: effects start where they are put,
// the music is long and loops without a click, and the action sounds sit over the music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

std::vector<SceneObject*> Named(GameWorld& world, const std::string& name) {
    std::vector<SceneObject*> out;
    for (Transform* t : world.GetScene().FindObjectsOfType<Transform>())
        if (t->GetSceneObject().Name() == name && !t->GetSceneObject().IsDestroyRequested())
            out.push_back(&t->GetSceneObject());
    return out;
}

// The samples of a 16-bit PCM WAV clip, -1..1.
std::vector<float> Samples(const AudioClip& clip) {
    const auto& b = clip.Data();
    std::vector<float> out;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t size = 0;
        std::memcpy(&size, b.data() + pos + 4, 4);
        if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            for (size_t i = pos + 8; i + 1 < std::min(b.size(), pos + 8 + size); i += 2) {
                int16_t v = 0;
                std::memcpy(&v, b.data() + i, 2);
                out.push_back(static_cast<float>(v) / 32768.0f);
            }
            break;
        }
        pos += 8 + size + (size & 1);
    }
    return out;
}

// RMS of the loudest 50 ms window, in dBFS: how loud a sound is heard at its peak.
float LoudestDb(const std::vector<float>& s, int rate) {
    const size_t w = static_cast<size_t>(rate / 20);
    double best = 1e-12;
    for (size_t start = 0; start + w <= s.size(); start += w / 4) {
        double sum = 0;
        for (size_t i = start; i < start + w; ++i) sum += s[i] * s[i];
        best = std::max(best, sum / w);
    }
    return static_cast<float>(10 * std::log10(best));
}

}  // namespace

// Every spawned effect, whichever way, emits where it is placed, never at the template's own
// coordinates where it exists for a moment first.
TEST(Effects, StartWhereTheyArePlaced) {
    GameWorld world;
    ResourceManager& rm = *world.resources;
    const Vec3 at(60, 3, 1);
    for (const char* name : {"Hit_Exp", "Bullet_Impact", "CartoonyBodySlam", "Gem_Pop", "Muzzle_Flash"}) {
        SCOPED_TRACE(name);
        rm.StartParticle(name, at, Quat(1, 0, 0, 0), 2);
        world.PhysicsSteps(6);
        world.Frames(2);
        auto found = Named(world, name);
        ASSERT_EQ(found.size(), 1u);
        int particles = 0;
        for (ParticleSystem* ps : found[0]->GetComponentsInChildren<ParticleSystem>())
            for (const Particle& p : ps->Particles()) {
                ++particles;
                EXPECT_LT(glm::length(p.position - at), 6.0f);
            }
        EXPECT_GT(particles, 0);
        world.GameSeconds(3);
        EXPECT_TRUE(Named(world, name).empty());
    }
    // At once: placed before its first frame, in the world or under a parent that it follows.
    SceneObject* now = rm.SpawnEffect("Hit_Exp", at, Quat(1, 0, 0, 0), 1);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetTransform().Position(), at);
    SceneObject* carrier = world.Create("Carrier");
    carrier->GetTransform().SetPosition({-5, 1, 0});
    SceneObject* riding = rm.SpawnEffect("Tracer", at, Quat(1, 0, 0, 0), 0, &carrier->GetTransform());
    ASSERT_TRUE(riding);
    EXPECT_EQ(riding->GetTransform().Parent(), &carrier->GetTransform());
    EXPECT_EQ(riding->GetTransform().Position(), Vec3(-5, 1, 0));
    world.GameSeconds(2);
    EXPECT_TRUE(Named(world, "Hit_Exp").empty());
    EXPECT_EQ(Named(world, "Tracer").size(), 1u);  // lives as long as its carrier
    LogCapture log;
    EXPECT_EQ(rm.SpawnEffect("../../etc/passwd", at, Quat(1, 0, 0, 0), 1), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "etc/passwd"));
}

// The music runs a minute or more and its end meets its start without a jump; every action
// sound is heard well over the music at the volumes the sound manager plays them.
TEST(Mix, MusicLoopsCleanlyAndEffectsSitOverIt) {
    GameWorld world;
    Resources& res = world.GetEngine().GetResources();
    auto bgm = res.Load<AudioClip>(SoundManager::ClipPath(BGM::BGM));
    ASSERT_TRUE(bgm);
    EXPECT_GE(bgm->LengthSeconds(), 60.0f);
    const std::vector<float> music = Samples(*bgm);
    ASSERT_GT(music.size(), 1000u);
    double step = 0;
    for (size_t i = 1; i < music.size(); ++i) step += std::abs(music[i] - music[i - 1]);
    step /= static_cast<double>(music.size() - 1);
    EXPECT_LT(std::abs(music.front() - music.back()), 4 * step + 1e-3);
    const float musicDb = LoudestDb(music, bgm->Frequency());
    const float sfxGainDb = 20 * std::log10(0.75f);  // the effect source's volume
    for (SFX s : {SFX::PISTOL1, SFX::PISTOL2, SFX::PISTOL3, SFX::HITENEMY, SFX::BIGEXPLOSION, SFX::EXPLOSION,
                  SFX::GETSHOOT, SFX::TRHOWOBJECT}) {
        SCOPED_TRACE(SoundManager::ClipPath(s));
        auto clip = res.Load<AudioClip>(SoundManager::ClipPath(s));
        ASSERT_TRUE(clip);
        EXPECT_GT(LoudestDb(Samples(*clip), clip->Frequency()) + sfxGainDb, musicDb + 3);
    }
}
