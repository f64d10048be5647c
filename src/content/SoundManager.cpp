/*
 * Loads the game's sound effects and music and plays them through two audio sources. Start creates
 * the sources, Preload then fills the clip tables one file at a time, and PlaySFX and PlayBGM pick
 * a clip by its enum value. Until Preload has begun the tables are empty and play calls do
 * nothing. Awake and OnDestroy register and withdraw the service.
 */
#include "content/SoundManager.h"

#include <array>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

namespace {
// Indexed by the SFX value, so the order must follow that enum. A path too many fails to compile,
// but one too few compiles and leaves a null pointer at the end.
constexpr std::array<const char*, SoundManager::SFX_COUNT> kSfxPaths = {
    "Prefabs/Audio/SFX/SelectButton",  "Prefabs/Audio/SFX/DeclineButton",  "Prefabs/Audio/SFX/WinSection",
    "Prefabs/Audio/SFX/Win",           "Prefabs/Audio/SFX/Lose",           "Prefabs/Audio/SFX/BuyButton",
    "Prefabs/Audio/SFX/EquipObject",   "Prefabs/Audio/SFX/ChangeWeapon",   "Prefabs/Audio/SFX/ChangeSuit",
    "Prefabs/Audio/SFX/Checkpoint",    "Prefabs/Audio/SFX/FastSlash",      "Prefabs/Audio/SFX/Explosion",
    "Prefabs/Audio/SFX/BigExplosion",  "Prefabs/Audio/SFX/ThrowingObject", "Prefabs/Audio/SFX/NormalPistol1",
    "Prefabs/Audio/SFX/NormalPistol2", "Prefabs/Audio/SFX/NormalPistol3",  "Prefabs/Audio/SFX/GrumletHitted",
    "Prefabs/Audio/SFX/get_gem",       "Prefabs/Audio/SFX/Reload",         "Prefabs/Audio/SFX/Empty_Gun_Lose",
    "Prefabs/Audio/SFX/GetShooted"};
}  // namespace

const char* SoundManager::ClipPath(SFX sfx) {
    // A negative value turns into a huge index, so the single upper bound test covers both ends.
    auto i = static_cast<size_t>(sfx);
    return i < kSfxPaths.size() ? kSfxPaths[i] : "";
}
const char* SoundManager::ClipPath(BGM) { return "Prefabs/Audio/BGM/BGM"; }

void SoundManager::Awake() { EngineService<SoundManager>::Set(this); }

void SoundManager::Start() {
    // Separate sources let effects and music have their own volume, mute switch and current clip.
    audioSourceSFX = Ref<AudioSource>(GetSceneObject().AddComponent<AudioSource>());
    audioSourceBGM = Ref<AudioSource>(GetSceneObject().AddComponent<AudioSource>());
    audioSourceSFX->playOnAwake = false;
    audioSourceBGM->playOnAwake = false;
}

void SoundManager::OnDestroy() { EngineService<SoundManager>::Clear(this); }

Task SoundManager::Preload() {
    // Sized before loading starts so that each callback can write straight to its own index; a
    // slot stays null until its clip arrives.
    SFXClip.assign(SFX_COUNT, nullptr);
    BGMClip.assign(1, nullptr);
    if (audioSourceSFX) audioSourceSFX->volume = 0.75f;
    co_await WaitForFixedUpdate();
    // Each LoadAudio ends with a wait for a physics step, which spreads the file reads over many
    // steps instead of stalling one.
    for (int i = 0; i < SFX_COUNT; ++i)
        co_await LoadAudio(kSfxPaths[static_cast<size_t>(i)],
                           [this, i](std::shared_ptr<AudioClip> c) { SFXClip[static_cast<size_t>(i)] = std::move(c); });
    co_await LoadAudio(ClipPath(BGM::BGM), [this](std::shared_ptr<AudioClip> c) { BGMClip[0] = std::move(c); });
}

Task SoundManager::LoadAudio(std::string path, std::function<void(std::shared_ptr<AudioClip>)> act) {
    // A clip is read on the spot: done at the first poll.
    auto request = Engine::Current()->GetResources().LoadAsync<AudioClip>(path, Resources::Completion::WhenRead);
    while (!request->IsDone()) co_await WaitForFixedUpdate();
    if (act) act(request->asset);
    co_await WaitForFixedUpdate();
}

void SoundManager::PlaySFX(SFX sfx) {
    AudioSource* source = audioSourceSFX.Get();
    if (!source || SFXClip.empty()) return;
    auto i = static_cast<size_t>(sfx);
    if (i >= SFXClip.size()) return;
    source->clip = SFXClip[i];
    source->PlayOneShot(SFXClip[i]);
}

void SoundManager::PlayBGM(BGM bgm) {
    AudioSource* source = audioSourceBGM.Get();
    if (!source || BGMClip.empty()) return;
    source->loop = true;
    source->clip = BGMClip[static_cast<size_t>(bgm)];
    source->Play();
}

// The argument means "sound on", the reverse of the mute flag: true clears mute and false sets it.
void SoundManager::MuteSound(bool sound) {
    if (audioSourceSFX) audioSourceSFX->mute = !sound;
}

void SoundManager::MuteBGM(bool sound) {
    if (audioSourceBGM) audioSourceBGM->mute = !sound;
}
