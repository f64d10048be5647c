/*
 * Keeps three switches, the save record and the sound manager in step. Each toggle flips its flag
 * in UIManager's record, plays the matching switch animation and saves at once; sound and music
 * are also passed on to the sound manager. Load works the other way, from the record out to the
 * pictures and the sound manager, on start and whenever the screen is enabled. Without a UIManager
 * nothing is read or changed.
 */
#include "shop/UISetting.h"

#include "content/SoundManager.h"
#include "core/UserData.h"
#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/UIManager.h"

using namespace platform;

void UISetting::Fields(FieldSink& f) {
    f("anim", &UISetting::anim);
    f("sound", &UISetting::sound);
    f("vibrate", &UISetting::vibrate);
    f("music", &UISetting::music);
    f("confirm", &UISetting::confirm);
    f("soundAnim", &UISetting::soundAnim);
    f("vibrateAnim", &UISetting::vibrateAnim);
    f("musicAnim", &UISetting::musicAnim);
}

namespace {
// A missing switch, or one whose object is inactive in the hierarchy, is skipped. The record still
// changes, and Load plays the right state when the screen is next enabled.
void Show(Ref<Animator>& sw, bool on) {
    Animator* a = sw.Get();
    if (a && a->GetSceneObject().ActiveInHierarchy()) a->Play(on ? "Settings_On" : "Settings_Off");
}
}  // namespace

void UISetting::Start() {
    if (Button* b = sound.Get()) b->onClick.AddListener([this] { Sound(); });
    if (Button* b = music.Get()) b->onClick.AddListener([this] { Music(); });
    if (Button* b = vibrate.Get()) b->onClick.AddListener([this] { Vibrate(); });
    if (Button* b = confirm.Get()) b->onClick.AddListener([this] { Confirm(); });
    Load();
}

void UISetting::OnEnable() { Load(); }

void UISetting::Load() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    const UserData& data = ui->Data();
    Show(soundAnim, data.sound);
    Show(musicAnim, data.music);
    Show(vibrateAnim, data.vibrate);
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->MuteSound(data.sound);
        sm->MuteBGM(data.music);
    }
}

void UISetting::Sound() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // A reference into the record, not a copy, so Save below writes the flipped flag.
    UserData& data = ui->Data();
    data.sound = !data.sound;
    Show(soundAnim, data.sound);
    data.Save();
    if (SoundManager* sm = SoundManager::Instance()) sm->MuteSound(data.sound);
    ui->SendAnalyticFlag("Sound", "Sound", data.sound);
}

void UISetting::Music() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    UserData& data = ui->Data();
    data.music = !data.music;
    Show(musicAnim, data.music);
    data.Save();
    if (SoundManager* sm = SoundManager::Instance()) sm->MuteBGM(data.music);
    ui->SendAnalyticFlag("Sound", "Sound", data.music);
}

void UISetting::Vibrate() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    UserData& data = ui->Data();
    data.vibrate = !data.vibrate;
    Show(vibrateAnim, data.vibrate);
    // Saved at once like the other two: a switch the player turned off must stay off even if
    // the game is closed before the next save.
    data.Save();
    ui->SendAnalyticFlag("Sound", "Sound", data.vibrate);
}

// Nothing is saved here because each toggle has already saved its own change.
void UISetting::Confirm() {
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, UIManager::TRANSITION_SECONDS);
}
