/*
 * Connects the main menu's buttons to the UI manager and keeps the stage pictures hopping in
 * waves. Start calls Init, which registers a listener on each button that is bound; from then on
 * clicks drive Play, Skin, Setting and StageSelect, and each of these gives up without feedback
 * when there is no UI manager. Independently of the clicks, Update counts timerAnimate down and
 * starts AnimatedStageImage as a task when it runs out.
 */
#include "shop/UIMainMenu.h"

#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "screens/UIManager.h"

using namespace platform;

namespace {
void Feedback(bool sound) {
    RunState::Vibrate(50);
    if (sound)
        if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
}
}  // namespace

void UIMainMenu::Fields(FieldSink& f) {
    f("anim", &UIMainMenu::anim);
    f("textAnim", &UIMainMenu::textAnim);
    f("play", &UIMainMenu::play);
    f("skin", &UIMainMenu::skin);
    f("setting", &UIMainMenu::setting);
    f("stageSelect", &UIMainMenu::stageSelect);
    f("stageImage", &UIMainMenu::stageImage);
    f("timerAnimate", &UIMainMenu::timerAnimate);
}

void UIMainMenu::Start() { Init(); }

// Call this once per menu: each call registers another set of listeners, and a click would then
// run its handler twice.
void UIMainMenu::Init() {
    if (Button* b = play.Get()) b->onClick.AddListener([this] { Play(); });
    if (Button* b = skin.Get()) b->onClick.AddListener([this] { Skin(); });
    if (Button* b = setting.Get()) b->onClick.AddListener([this] { Setting(); });
    if (Button* b = stageSelect.Get()) b->onClick.AddListener([this] { StageSelect(); });
}

void UIMainMenu::Play() {
    UIManager* ui = UIManager::Instance();
    if (!ui || ui->currState != UISTATE::MAINMENU) return;
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p || !p->GetSceneObject().ActiveInHierarchy()) {
        Vantor::Log("UIMainMenu: the stage is still being built");
        return;
    }
    // Feedback comes after all the checks, so a refused click gives no vibration.
    Feedback(false);
    ui->StartGame();
}

void UIMainMenu::Skin() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    Feedback(true);
    ui->SetUIState(UISTATE::SHOP);
    ui->SetLevelExit();
}

void UIMainMenu::Setting() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    Feedback(true);
    ui->SetUIState(UISTATE::SETTING);
    ui->SetLevelExit();
}

void UIMainMenu::StageSelect() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    Feedback(true);
    ui->SetUIState(UISTATE::STAGESELECT);
}

void UIMainMenu::Update() {
    if (timerAnimate <= 0) {
        // The old wave is stopped first so that two never move the same pictures. A wave waits 0.1
        // s per picture, so about 50 pictures fit in the 5 s period.
        StopTask(pictures_);
        pictures_ = StartTask(AnimatedStageImage());
        timerAnimate = PICTURE_PERIOD;
    } else {
        timerAnimate -= Time::DeltaTime();
    }
}

Task UIMainMenu::AnimatedStageImage() {
    for (auto& picture : stageImage) {
        if (Transform* t = picture.Get()) {
            // The pictures are canvas images, so the hop is in canvas units.
            const Vec3 p = t->LocalPosition();
            // The target is the picture's own x and y, so the hop ends where it began.
            Tweens::LocalJump(t, Vec3(p.x, p.y, 0), PICTURE_HOP, 1, 0.5f, true);
        }
        // The wait also runs for an unbound entry, so a gap keeps its place in the wave.
        co_await WaitForSeconds(0.1f);
    }
}

void UIMainMenu::ResetUIMainMenu() {
    for (auto& picture : stageImage)
        if (Transform* t = picture.Get()) t->SetLocalPosition(Vec3(t->LocalPosition().x, -12.5f, 0));
}
