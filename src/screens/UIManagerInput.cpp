// UIManager's back key, answered by the state, and the application pause.
#include "screens/UIManager.h"

#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/device/Input.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/UIGameplay.h"
#include "screens/UILeaveConfirm.h"
#include "screens/UILose.h"
#include "screens/UIPause.h"
#include "screens/UIStageSelect.h"
#include "screens/UIWin.h"

using namespace platform;

// While a transition runs or an advertisement takes the back key, the press is swallowed. The
// return also skips the tutorial's tap check for that frame.
void UIManager::Update() {
    if (Input::BackPressed()) {
        if (TransitionRunning() || AdTakesBackKey()) return;
        BackKey();
    }
    // The tutorial's tap check.
    if (SceneObject* hint = UITutorial.Get();
        isTutorial && hint && hint->ActiveInHierarchy() && Input::GetMouseButtonDown(0))
        StartTask(WaitTutorial());
}

// Each state answers as its own button would, and LOADING ignores the key. Update has already
// ruled out a running transition, so the cases need not check for one.
void UIManager::BackKey() {
    switch (currState) {
        case UISTATE::LOADING: break;
        case UISTATE::MAINMENU:
            if (SceneObject* menu = UIMainMenu.Get()) {
                // UITransition raises UIRaycast, which makes Update ignore further presses until
                // the exit is over. The cash display plays its exit beside the menu's.
                UITransition(menu->GetComponent<Animator>(), "Exit", menu, UISTATE::LEAVECONFIRM, TRANSITION_SECONDS);
                PlayOn(UICash.Get(), "Exit");
            }
            break;
        case UISTATE::GAMEPLAY: {
            SceneObject* offer = UIInGameShop.Get();
            const bool offerOpen = offer && offer->ActiveInHierarchy();
            // The key does not pause on level 1, under an open offer, outside gameplay or while
            // pausing is barred.
            if (Level() != 1 && !offerOpen && IsGameplay() && !CantPause())
                if (::UIGameplay* hud = uiGameplay.Get()) hud->Pause();
            break;
        }
        case UISTATE::WIN:
            // The key claims only when the button itself could be pressed, so it cannot run ahead
            // of the screen.
            if (::UIWin* win = uiWin.Get(); win && win->claim && win->claim->Interactable()) win->Claim();
            break;
        case UISTATE::LOSE:
            if (::UILose* lose = uiLose.Get(); lose && lose->nothanks && lose->nothanks->Interactable())
                lose->NoThanks();
            break;
        case UISTATE::LEAVECONFIRM:
            if (::UILeaveConfirm* leave = uiLeaveConfirm.Get()) leave->No();
            break;
        case UISTATE::SHOP:
            // Listeners are counted first, because raising the event with none would leave the
            // player in the shop.
            if (OnShopBackKey.SubscriberCount() > 0)
                OnShopBackKey.Raise();
            else
                SetUIState(UISTATE::MAINMENU);
            break;
        case UISTATE::PAUSE:
            if (::UIPause* pause = uiPause.Get()) pause->No();
            break;
        case UISTATE::SETTING: SetUIState(UISTATE::MAINMENU); break;
        case UISTATE::STAGESELECT:
            if (::UIStageSelect* select = uiStageSelect.Get()) select->MainMenu();
            break;
        default: break;
    }
}

// Only going to the background acts; coming back changes nothing, so a stage paused here stays
// paused. The back key's conditions, such as level 1 or an open offer, are not tested on this
// path.
void UIManager::OnApplicationPause(bool pause) {
    if (pause && currState == UISTATE::GAMEPLAY)
        if (::UIGameplay* hud = uiGameplay.Get()) hud->Pause();
    // A phone may end a background app without warning: the pending save reaches storage now.
    if (pause)
        if (Engine* engine = Engine::Current(); engine && !engine->GetPrefs().Flush())
            Vantor::LogError("UIManager: the save record could not be written on going to the background");
}
