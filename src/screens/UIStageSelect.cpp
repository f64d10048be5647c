/*
 * Every action here goes through ScreenFlow's levelSelected, the highlighted stage: enabling the
 * screen turns the pager to its page, and play hands it to the stage transition. Going back
 * instead plays the exit animation into the main menu. Without a current ScreenFlow neither button
 * changes the screen.
 */
#include "screens/UIStageSelect.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIScrollSnapping.h"
#include "screens/ScreenFlow.h"
#include "screens/StageButton.h"

using namespace platform;

void UIStageSelect::Fields(FieldSink& f) {
    f("anim", &UIStageSelect::anim);
    f("mainMenu", &UIStageSelect::mainMenu);
    f("playGame", &UIStageSelect::playGame);
    f("panelStage", &UIStageSelect::panelStage);
    f("pager", &UIStageSelect::pager);
}

void UIStageSelect::OnEnable() {
    ScreenFlow* ui = ScreenFlow::Current();
    UIScrollSnapping* p = pager.Get();
    // Stages count from 1 and pages from 0: stage 9 gives 8 / 9 = page 0, stage 10 gives 9 / 9 =
    // page 1. A selection below 1 leaves the pager where it is.
    if (ui && p && ui->levelSelected >= 1) p->ShowPage((ui->levelSelected - 1) / PER_PAGE);
}

void UIStageSelect::Start() {
    if (!anim) anim = Ref<Animator>(GetComponent<Animator>());
    if (Button* b = mainMenu.Get()) b->onClick.AddListener([this] { MainMenu(); });
    if (Button* b = playGame.Get()) b->onClick.AddListener([this] { PlayGame(); });
}

void UIStageSelect::MainMenu() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    RunState::Vibrate(50);
    if (ScreenFlow* ui = ScreenFlow::Current())
        ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::MAINMENU, ScreenFlow::TRANSITION_SECONDS);
}

void UIStageSelect::PlayGame() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    RunState::Vibrate(50);
    // Hidden at once, with no exit animation, before ScreenFlow is told to start the stage.
    GetSceneObject().SetActive(false);
    ui->isStageSelect = true;
    ui->StartTransition(ui->levelSelected, 0);
    ui->latestLevel = ui->levelSelected;
}
