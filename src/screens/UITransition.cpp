/*
 * One task runs the whole change of stage in real time: optional delay, fade in, load, one fixed
 * update, fade out. The load is awaited between the two fades, so the fade out cannot begin before
 * it has finished. The game starts, and this object hides itself, in the callback of the last
 * fade.
 */
#include "screens/UITransition.h"

#include "flow/GameManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITweens.h"
#include "screens/ScreenFlow.h"

using namespace platform;

void UITransition::Fields(FieldSink& f) { f("background", &UITransition::background); }

void UITransition::StartTransition(int stage, float delay) {
    GetSceneObject().SetActive(true);
    StartTask(StartTransitionTask(stage, delay));
}

Task UITransition::StartTransitionTask(int stage, float delay) {
    co_await WaitForSecondsRealtime(delay);
    if (Image* bg = background.Get()) UITweens::Fade(bg, 1, CURTAIN_SECONDS);
    co_await WaitForSecondsRealtime(CURTAIN_SECONDS);
    if (GameManager* gm = GameManager::Instance()) co_await gm->LoadStageTask(stage);
    co_await WaitForFixedUpdate();
    // The callback runs after this task has ended, so it holds a reference it can test, not a bare
    // this.
    Ref<UITransition> self(this);
    auto done = [self] {
        UITransition* t = self.Get();
        if (!t) return;
        if (ScreenFlow* ui = ScreenFlow::Current()) ui->StartGame();
        t->GetSceneObject().SetActive(false);
    };
    // With no image there is no fade to complete, so the game is started directly.
    if (Image* bg = background.Get())
        UITweens::Fade(bg, 0, CURTAIN_SECONDS).SetUpdate(true).OnComplete(done);
    else
        done();
}
