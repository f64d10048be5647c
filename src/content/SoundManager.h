#pragma once
// Plays the game's sound effects and its music through two sources of its own. Effects are
// addressed by SFX, the index into a clip table filled at start-up from fixed paths.
#include <memory>
#include <string>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

enum class SFX {
    ACCEPT,
    DECLINE,
    COMPLETESECTION,
    WIN,
    LOSE,
    BUY,
    EQUIPOBJECT,
    CHANGEWEAPON,
    CHANGESUIT,
    CHECKPOINT,
    FASTSLASH,
    EXPLOSION,
    BIGEXPLOSION,
    TRHOWOBJECT,
    PISTOL1,
    PISTOL2,
    PISTOL3,
    HITENEMY,
    GEM,
    RELOAD,
    EMPTYAMMO,
    GETSHOOT
};
enum class BGM { BGM };

class SoundManager : public platform::Component {
public:
    // The start scene's sound service, or nullptr when the scene has none.
    static SoundManager* Instance() { return EngineService<SoundManager>::Get(); }
    static constexpr const char* AUDIOSFX_PATH = "Prefabs/Audio/SFX/";
    static constexpr const char* AUDIOBGM_PATH = "Prefabs/Audio/BGM/";
    static constexpr int SFX_COUNT = 22;

    std::vector<std::shared_ptr<platform::AudioClip>> SFXClip;
    std::vector<std::shared_ptr<platform::AudioClip>> BGMClip;
    platform::Ref<platform::AudioSource> audioSourceBGM;
    platform::Ref<platform::AudioSource> audioSourceSFX;

    static const char* ClipPath(SFX sfx);  // full resource path
    static const char* ClipPath(BGM bgm);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlaySFX(SFX sfx);
    void PlayBGM(BGM bgm);
    void MuteSound(bool sound);
    void MuteBGM(bool sound);
    platform::Task Preload();
    static platform::Task LoadAudio(std::string path, std::function<void(std::shared_ptr<platform::AudioClip>)> act);
};
