// UIManager's timed transitions: an exit animation then a switch, the fade that rebuilds the
// stage, the curtain.
#include "screens/UIManager.h"

#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "screens/UIFade.h"
#include "screens/UITransition.h"

using namespace platform;

void UIManager::Show(SceneObject* screen, bool shown) {
    if (screen) screen->SetActive(shown);
}

void UIManager::PlayOn(SceneObject* screen, const std::string& state) {
    Animator* a = screen ? screen->GetComponent<Animator>() : nullptr;
    if (a && screen->ActiveInHierarchy()) a->Play(state, -1, 0);
}

bool UIManager::TransitionRunning() const {
    SceneObject* blocker = UIRaycast.Get();
    return blocker && blocker->ActiveSelf();
}

void UIManager::UITransition(Animator* anim, const std::string& strAnim, SceneObject* thisObj, UISTATE nextState,
                             float duration) {
    if (TransitionRunning()) return;
    Show(UIRaycast.Get(), true);
    StartTask(
        UITransitionTask(Ref<Animator>(anim), strAnim, Ref<SceneObject>(thisObj), currState, nextState, duration));
}

Task UIManager::UITransitionTask(Ref<Animator> anim, std::string strAnim, Ref<SceneObject> thisObj, UISTATE from,
                                 UISTATE nextState, float duration) {
    if (Animator* a = anim.Get(); a && a->GetSceneObject().ActiveInHierarchy()) a->Play(strAnim, -1, 0);
    co_await WaitForSecondsRealtime(duration);
    Show(thisObj.Get(), false);
    // The stage runs on during the exit animation (the resume, the start): when it was won or lost
    // meanwhile, its end screen stays and the stage is not entered again.
    const bool endedMeanwhile = currState != from && (currState == UISTATE::WIN || currState == UISTATE::LOSE);
    if (!endedMeanwhile) SetUIState(nextState);
    Show(UIRaycast.Get(), false);
}

void UIManager::FadeTransition(UISTATE nextState) {
    if (fading_) return;
    StartTask(FadeTransitionTask(nextState));
}

Task UIManager::FadeTransitionTask(UISTATE nextState) {
    fading_ = true;
    isWin = false;
    Show(UIRaycast.Get(), true);
    if (::UIFade* f = uiFade.Get()) f->PlayFade("Enter");
    co_await WaitForSeconds(FADE_SECONDS);
    SetUIState(nextState);
    if (GameManager* gm = GameManager::Instance()) co_await gm->LoadStageTask(Level());
    Tweens::KillAll(false);
    co_await WaitForFixedUpdate();
    if (::UIFade* f = uiFade.Get()) f->PlayFade("Exit");
    co_await WaitForSeconds(FADE_SECONDS);
    if (::UIFade* f = uiFade.Get()) f->InactiveObj();
    Show(UIRaycast.Get(), false);
    fading_ = false;
}

void UIManager::StartTransition(int stage, float delay) {
    ::UITransition* curtain = uiTransition.Get();
    if (!curtain) {
        // Without the curtain the stage still loads; the game starts once it stands.
        Vantor::LogError("UIManager: no transition screen; starting stage " + std::to_string(stage) + " without it");
        if (GameManager* gm = GameManager::Instance()) gm->LoadStage(stage);
        StartGame();
        return;
    }
    curtain->StartTransition(stage, delay);
}
