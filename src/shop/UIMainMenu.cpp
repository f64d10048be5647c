#include "shop/UIMainMenu.h"

#include "combat/Weapons.h"
#include "combat/Player.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "combat/RunState.h"
#include "core/log/Vantor.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/UIManager.h"

using namespace platform;

void UIMainMenu::Fields(FieldSink& f) {
    f("playButton", &UIMainMenu::playButton);
    f("buttonLabel", &UIMainMenu::buttonLabel);
    f("levelText", &UIMainMenu::levelText);
    f("infoText", &UIMainMenu::infoText);
    f("menuRoot", &UIMainMenu::menuRoot);
}

void UIMainMenu::Start() {
    if (Button* b = playButton.Get()) b->onClick.AddListener([this] { OnPlay(); });
}

void UIMainMenu::OnPlay() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    if (RunState* run = RunState::Instance())
        if (VibrateController* v = run->vib.Get()) v->Vib(50);
    switch (ui->currState) {
        case UISTATE::MAINMENU: {
            // The stage may still be building behind the menu.
            RunState* run = RunState::Instance();
            if (run && run->player && run->player->GetSceneObject().ActiveInHierarchy())
                ui->StartGame();
            else
                Vantor::LogWarning("PLAY: no stage stands yet (still loading, or it could not be built); the run does not start");
            break;
        }
        case UISTATE::WIN:
        case UISTATE::LOSE:
            ui->SetCash(ui->Cash() + ui->tempCash);
            ui->tempCash = 0;
            ui->isWin = false;
            ui->SetUIState(UISTATE::MAINMENU);
            ui->LoadGame();
            break;
        default: break;
    }
}

void UIMainMenu::Update() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    const UISTATE s = ui->currState;
    const bool showMenu = s == UISTATE::MAINMENU || s == UISTATE::WIN || s == UISTATE::LOSE;
    if (SceneObject* root = menuRoot.Get())
        if (root->ActiveSelf() != showMenu) root->SetActive(showMenu);
    if (Text* t = levelText.Get()) t->SetText("Level " + std::to_string(ui->Level()));
    if (Text* t = buttonLabel.Get()) t->SetText(s == UISTATE::MAINMENU ? "PLAY" : "CONTINUE");
    if (Text* t = infoText.Get()) {
        std::string info;
        if (s == UISTATE::WIN) info = "Stage cleared! +" + std::to_string(ui->tempCash) + " gems";
        if (s == UISTATE::LOSE) info = "You were hit. +" + std::to_string(ui->tempCash) + " gems";
        if (s == UISTATE::GAMEPLAY) {
            RunState* run = RunState::Instance();
            Player* p = run ? run->player.Get() : nullptr;
            int ammo = p && p->weapons ? p->weapons->ammo() : 0;
            info = "Ammo " + std::to_string(ammo) + "   Gems " + std::to_string(ui->Cash() + ui->tempCash);
        }
        if (s == UISTATE::MAINMENU) info = "Gems " + std::to_string(ui->Cash());
        t->SetText(info);
    }
}
