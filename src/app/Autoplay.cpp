#include "app/Autoplay.h"

#include "combat/LaserAim.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "flow/GameManager.h"
#include "core/log/Vantor.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "screens/UIManager.h"
#include "shop/UIMainMenu.h"

using namespace platform;

namespace {
Ref<Autoplay> gBot;
constexpr double kTapSpacing = 0.2;  // game seconds between taps in an aim window
}  // namespace

std::vector<StageResult> Autoplay::ReportedResults() {
    Autoplay* bot = gBot.Get();
    return bot ? bot->results : std::vector<StageResult>{};
}

bool Autoplay::LaserOnEnemy() const {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    LaserAim* laser = p ? p->laserAim.Get() : nullptr;
    return laser && laser->OnLivingEnemy();
}

void Autoplay::TapButton() {
    UIMainMenu* menu = GetSceneObject().GetScene()->FindObjectOfType<UIMainMenu>();
    Button* button = menu ? menu->playButton.Get() : nullptr;
    RectTransform* rect = button ? button->GetComponent<RectTransform>() : nullptr;
    if (!rect) {
        Vantor::LogError("autoplay: the menu has no button to press");
        Application::Quit();
        return;
    }
    Engine::Current()->GetInput().Tap(rect->ScreenRect().Center());
}

void Autoplay::Update() {
    gBot = Ref<Autoplay>(this);
    UIManager* ui = UIManager::Instance();
    GameManager* gm = GameManager::Instance();
    RunState* run = RunState::Instance();
    if (!ui || !gm || !run) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    switch (ui->currState) {
        case UISTATE::MAINMENU: {
            if (!started_) {
                started_ = true;
                stage_ = stageFirst > 0 ? stageFirst : ui->Level();
                if (stageFirst > 0 && ui->Level() != stageFirst) {
                    ui->SetLevel(stageFirst);
                    ui->LoadGame();
                    waitFrames_ = 2;
                    return;
                }
            }
            Player* p = run->player.Get();
            // The stage builds behind the menu; the run can start once the character stands.
            if (!p || !p->GetSceneObject().ActiveInHierarchy() || !gm->commanders) {
                standingFrames_ = 0;
                return;
            }
            // Give the start zone its first contact (the character stands idle) before playing.
            if (++standingFrames_ < 15) return;
            standingFrames_ = 0;
            TapButton();
            stageStart_ = Time::GameTime();
            taps_ = 0;
            waitFrames_ = 5;
            return;
        }
        case UISTATE::GAMEPLAY: {
            // Spaced in game time, so slow motion does not turn into a burst that empties the magazine.
            if (!LaserOnEnemy() || Time::GameTime() - lastTap_ < kTapSpacing) return;
            lastTap_ = Time::GameTime();
            ++taps_;
            Engine::Current()->GetInput().Tap({Screen::Width() * 0.5f, Screen::Height() * 0.35f});
            return;
        }
        case UISTATE::WIN:
        case UISTATE::LOSE: {
            StageResult r;
            r.stage = ui->levelSelected;
            r.result = ui->currState == UISTATE::WIN ? "WIN" : "LOSE";
            r.kills = ui->tempKill;
            r.gems = ui->tempCash;
            r.gameSeconds = Time::GameTime() - stageStart_;
            r.taps = taps_;
            results.push_back(r);
            Vantor::LogWarning("autoplay: stage " + std::to_string(r.stage) + " " + r.result + ", " +
                               std::to_string(r.kills) + " kills, " + std::to_string(r.gems) + " gems");
            const int last = stageLast > 0 ? stageLast : stage_;
            if (stage_ >= last) {
                Application::Quit();
                return;
            }
            ++stage_;
            // A loss replays the stage; the bot moves on to the next one instead.
            if (ui->currState == UISTATE::LOSE) ui->SetLevel(stage_);
            TapButton();
            waitFrames_ = 5;
            return;
        }
        default: return;
    }
}
