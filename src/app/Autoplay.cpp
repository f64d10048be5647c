#include "app/Autoplay.h"
#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "combat/Explosion.h"
#include "core/CallbackManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/LaserAim.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "core/UserData.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/sdk/HouseAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIScrollSnapping.h"
#include "screens/UILose.h"
#include "screens/UIManager.h"
#include "screens/UIWin.h"
#include "services/AdsManager.h"
#include "services/HouseAdsScreen.h"
#include "services/SDKController.h"
#include "shop/UIInGameShop.h"
#include "shop/UIMainMenu.h"
#include "shop/UIShop.h"
#include "shop/UISkinButton.h"

using namespace platform;

namespace {
Ref<Autoplay> gBot;
std::vector<StageResult> gLastResults;  // kept when the bot goes with the scene
constexpr double kTapSpacing = 0.2;     // real seconds between taps in an aim window (a quick finger)
constexpr int kStandFrames = 15;        // frames the character stands before play is pressed
constexpr float kMissDegrees = 25.0f;   // how far a missed shot turns away from the laser, upwards
constexpr float kPassedBy = 0.25f;      // units an enemy shot moves away again once it has gone by

// The house ad screen when an ad is up over the game.
HouseAdsScreen* ShownHouseAd() {
    SDKController* sdk = SDKController::Instance();
    AdsManager* ads = sdk ? sdk->adsManager.Get() : nullptr;
    HouseAdsScreen* screen = ads ? ads->houseAdsScreen.Get() : nullptr;
    return screen && screen->Showing() ? screen : nullptr;
}

void Print(const std::string& line) {
    std::fprintf(stdout, "slowfire: %s\n", line.c_str());
    std::fflush(stdout);
}
std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

void Autoplay::SetStartLevel(int level) {
    UserData data = UserData::Load();
    data.level = level;
    if (data.latestLevel < level) data.latestLevel = level;
    data.Save();
}

std::vector<StageResult> Autoplay::ReportedResults() {
    Autoplay* bot = gBot.Get();
    return bot ? bot->results : gLastResults;
}

void Autoplay::OnDestroy() {
    gLastResults = results;
    if (CallbackManager* hub = subscribed_ ? CallbackManager::Instance() : nullptr) {
        hub->OnShot.Unsubscribe(this);
        hub->OnEnemyFired.Unsubscribe(this);
        hub->OnPlayerHit.Unsubscribe(this);
        hub->OnStageAborted.Unsubscribe(this, &Autoplay::OnStageAborted);
        hub->OnEnemyHit.Unsubscribe(this);
    }
}

bool Autoplay::LaserOnEnemy() const {
    LaserAim* laser = Laser();
    return laser && laser->OnLivingEnemy();
}

LaserAim* Autoplay::Laser() const {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    return p ? p->laserAim.Get() : nullptr;
}

void Autoplay::OnShot() {
    if (!missSeeded_) {
        // Apart from the game's source, so the bot's draws change nothing else in the run.
        missDraws_.seed(missSeed ^ 0x5eed0b07ULL);
        missSeeded_ = true;
    }
    const double draw = static_cast<double>(missDraws_() >> 11) * 0x1.0p-53;  // [0, 1), the same everywhere
    RunState* run = RunState::Instance();
    Bullet* b = run && !run->bulletHolder.empty() ? run->bulletHolder.back().Get() : nullptr;
    // A round on its way to an explosive is waited for; one that goes off is seen to, and the
    // finger tries again.
    if (tapAtExplosive_ && draw >= missRate) explosiveRound_ = Ref<Bullet>(b);
    tapAtExplosive_ = false;
    if (draw >= missRate) return;
    if (!b) return;
    // The shot has not flown yet (its launch impulse waits for the next physics step): turn both.
    Transform& t = b->GetTransform();
    const Vec3 along = t.Forward();
    const float turn = glm::radians(kMissDegrees) * (along.x < 0 ? -1.0f : 1.0f);
    const float c = std::cos(turn), s = std::sin(turn);
    const Vec3 off(along.x * c - along.y * s, along.x * s + along.y * c, along.z);
    t.SetRotation(math::LookRotation(off));
    RigidBody* body = b->rb ? b->rb.Get() : b->GetComponent<RigidBody>();
    if (body) body->AddForce((off - along) * (b->velocity / 2.0f), ForceMode::Impulse);
    ++missed_;
}

void Autoplay::TrackEnemyShots() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    SceneObject* neck = p ? p->neck.Get() : nullptr;
    if (shotDown_) return;  // the shots still flying when the character fell went nowhere yet
    for (EnemyShot& shot : enemyShots_) {
        if (shot.passed || shot.hit) continue;
        Bullet* b = shot.bullet.Get();
        if (!b || !neck) {
            // Gone before it went by (it struck scenery): it came no nearer than its last distance.
            shot.passed = shot.nearest < 1e30;
            continue;
        }
        const Vec3 d = b->GetTransform().Position() - neck->GetTransform().Position();
        const double distance = std::sqrt(d.x * d.x + d.y * d.y);  // shots fly in the character's plane
        if (distance < shot.nearest) {
            shot.nearest = distance;
            shot.nearestAt = Time::GameTime();
        } else if (distance > shot.nearest + kPassedBy) {
            shot.passed = true;
        }
    }
}

double Autoplay::ClosestCall() const {
    double best = -1;
    for (const EnemyShot& shot : enemyShots_)
        if (shot.passed && !shot.hit) {
            const double t = shot.nearestAt - shot.fired;
            if (best < 0 || t < best) best = t;
        }
    return best;
}

void Autoplay::FixedUpdate() { TrackEnemyShots(); }

void Autoplay::TrackWindows() {
    if (!inStage_) return;
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    const double now = Time::RealTime();
    const double frame = now - lastFrameReal_;
    lastFrameReal_ = now;
    // The airdrop begins at the finish zone: the offer that follows is a screen, not the run.
    ResourceManager* rm = ResourceManager::Instance();
    SceneObject* crate = rm ? rm->airDrop.Get() : nullptr;
    const bool playing = run && run->isPlaying && !(crate && crate->ActiveSelf());
    if (wasPlaying_ && !playing) {
        // The run is over (the finish, the boss's fall or a hit): the last quiet stretch ends.
        if (windowOpen_)
            windows_.back().end = Time::GameTime() - stageStart_;
        else
            longestQuiet_ = std::max(longestQuiet_, now - quietSince_);
        inStage_ = false;
        windowOpen_ = false;
        return;
    }
    wasPlaying_ = playing;
    const bool open = p && p->MetaTarget();
    if (open && !windowOpen_) {
        longestQuiet_ = std::max(longestQuiet_, now - quietSince_);
        windows_.push_back({Time::GameTime() - stageStart_, Time::GameTime() - stageStart_});
    } else if (!open && windowOpen_) {
        windows_.back().end = Time::GameTime() - stageStart_;
        quietSince_ = now;
    }
    windowOpen_ = open;
    if (open && windows_.size() == 1) {
        LaserAim* laser = Laser();
        Explosion* x = laser ? laser->ExplosiveInSight() : nullptr;
        if ((x && !x->Blown()) || LaserOnEnemy()) firstOnTarget_ += frame;
    }
}

bool Autoplay::TapButton(Button* button) {
    RectTransform* rect = button ? button->GetComponent<RectTransform>() : nullptr;
    if (!rect || !button->IsInteractable() || !button->GetSceneObject().ActiveInHierarchy()) return false;
    Engine::Current()->GetInput().Tap(rect->ScreenRect().Center());
    return true;
}

bool Autoplay::CharacterStanding() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p || !p->animator || !p->animator->Enabled()) return false;
    for (RagdollPart& part : p->ragdollParts)
        if (RigidBody* b = part.Body())
            if (b->GetSceneObject().GetComponent<CharacterJoint>()) return false;
    Collider* capsule = p->GetComponent<Collider>();
    if (!capsule || !capsule->Enabled()) return false;
    Transform* hips = p->GetTransform().Find("mixamorig:Hips");
    return !hips || hips->Position().y - p->GetTransform().Position().y > 0.7f;
}

bool Autoplay::FinishedAll() {
    const int last = stageLast > 0 ? stageLast : stage_;
    if (stage_ < last) return false;
    int won = 0, errored = 0, kills = 0, gems = 0;
    for (const StageResult& r : results) {
        won += r.result == "WIN";
        errored += r.result == "ERROR";
        kills += r.kills;
        gems += r.gems;
    }
    // A stage that could not be built is a fault of the content, not a lost stage.
    const int lost = static_cast<int>(results.size()) - won - errored;
    Print("autoplay: " + std::to_string(results.size()) + " stage(s), " + std::to_string(won) + " won, " +
          std::to_string(lost) + " lost, " + std::to_string(errored) + " error(s), " + std::to_string(kills) +
          " kills, " + std::to_string(gems) + " gems");
    Application::Quit();
    return true;
}

bool Autoplay::AnyStageErrored() {
    for (const StageResult& r : ReportedResults())
        if (r.result == "ERROR") return true;
    return false;
}

void Autoplay::Begin(int savedLevel) {
    if (started_) return;
    started_ = true;
    stage_ = stageFirst > 0 ? stageFirst : savedLevel;
}

void Autoplay::OnStageAborted(const std::string& reason) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // The first stage may fail before the main menu has come up.
    Begin(ui->Level());
    const StageResult& r = Record(reason.find("did not end") != std::string::npos ? "TIMEOUT" : "ERROR");
    Print("stage " + std::to_string(r.stage) + ": " + r.result + " (" + reason + ")");
    if (FinishedAll()) return;
    ++stage_;
    ui->SetLevel(stage_);
    ui->LoadGame();
    waitFrames_ = 5;
}

const StageResult& Autoplay::Record(const std::string& result) {
    UIManager* ui = UIManager::Instance();
    StageResult r;
    r.stage = ui ? ui->levelSelected : stage_;
    r.result = result;
    r.kills = ui ? ui->tempKill : 0;
    r.gems = ui ? ui->tempCash : 0;
    r.gameSeconds = Time::GameTime() - stageStart_;
    r.taps = taps_;
    r.startStanding = startStanding_;
    r.shots = shots_;
    r.hits = hits_;
    r.missed = missed_;
    r.closestCall = ClosestCall();
    r.shotDown = shotDown_;
    if (inStage_) {
        // A run still on when it is recorded (a timeout) ends its quiet stretch here.
        if (windowOpen_) windows_.back().end = Time::GameTime() - stageStart_;
        if (!windowOpen_) longestQuiet_ = std::max(longestQuiet_, Time::RealTime() - quietSince_);
    }
    inStage_ = false;
    r.aimWindows = windows_;
    r.longestQuiet = longestQuiet_;
    r.firstAimOnTarget = firstOnTarget_;
    // Only a loss has a killer; a shot that lands once the run is won changes nothing.
    if (result == "LOSE") r.killedSide = killedSide_;
    if (result == "LOSE") r.killedDistance = killedDistance_;
    if (platform::RenderSystem* rs = platform::RenderSystem::Current()) r.draws = rs->Statistics();
    results.push_back(r);
    return results.back();
}

void Autoplay::RecordEnd(bool won) {
    const StageResult& r = Record(won ? "WIN" : "LOSE");
    Print("stage " + std::to_string(r.stage) + ": " + r.result + ", " + std::to_string(r.kills) + " kills, " +
          std::to_string(r.gems) + " gems, " + Fixed(r.gameSeconds) + " game s");
}

void Autoplay::SubscribeToHub() {
    if (CallbackManager* hub = CallbackManager::Instance()) {
        subscribed_ = true;
        hub->OnShot.Subscribe(this, [this](int) {
            ++shots_;
            OnShot();
        });
        hub->OnEnemyFired.Subscribe(this, [this](Enemy* e, Bullet* b) {
            if (shotDown_) return;  // shots at a fallen character dodge nothing
            EnemyShot shot;
            shot.bullet = Ref<Bullet>(b);
            shot.shooter = Ref<Enemy>(e);
            shot.fired = Time::GameTime();
            enemyShots_.push_back(shot);
        });
        hub->OnPlayerHit.Subscribe(this, [this](Player* p, Bullet* b) {
            if (b && !b->fromPlayer && !shotDown_) {
                shotDown_ = true;
                for (EnemyShot& shot : enemyShots_) {
                    Enemy* e = shot.bullet.Get() == b ? shot.shooter.Get() : nullptr;
                    if (!e || !p) continue;
                    // Ahead is where the character runs: +x, or -x on a mirrored pass.
                    const Vec3 d = e->GetTransform().Position() - p->GetTransform().Position();
                    killedSide_ = (p->isFlip ? -d.x : d.x) >= 0 ? "ahead" : "behind";
                    killedDistance_ = std::sqrt(d.x * d.x + d.y * d.y);
                }
            }
            for (EnemyShot& shot : enemyShots_)
                if (shot.bullet.Get() == b) shot.hit = true;
        });
        hub->OnStageAborted.Subscribe(this, &Autoplay::OnStageAborted);
        // A projectile that touches two of an enemy's volumes is one hit.
        hub->OnEnemyHit.Subscribe(this, [this](Enemy*, Bullet* b) {
            for (const Ref<Bullet>& seen : hitBy_)
                if (seen.Get() == b) return;
            hitBy_.emplace_back(b);
            ++hits_;
        });
    }
}

void Autoplay::Update() {
    gBot = Ref<Autoplay>(this);
    if (!subscribed_) SubscribeToHub();
    TrackWindows();
    UIManager* ui = UIManager::Instance();
    GameManager* gm = GameManager::Instance();
    RunState* run = RunState::Instance();
    if (!ui || !gm || !run) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    // An ad over the game is closed as a person would: a card once it can be, a video once it has paid.
    if (HouseAdsScreen* ad = ShownHouseAd()) {
        const bool rewarded = ad->Kind() == HouseAdKind::Rewarded;
        if (!rewarded || ad->RewardReached())
            if (TapButton(rewarded ? ad->rewardedClose.Get() : ad->interstitialClose.Get())) waitFrames_ = 5;
        return;
    }
    if (StepEndScreen(*ui)) return;
    if (StepOffer(*ui)) return;
    switch (ui->currState) {
        case UISTATE::MAINMENU: StepMainMenu(*ui, *gm, *run); return;
        case UISTATE::GAMEPLAY: StepGameplay(); return;
        case UISTATE::SHOP: ShopStep(); return;
        default: return;
    }
}

bool Autoplay::StepEndScreen(UIManager& ui) {
    SceneObject* winScreen = ui.UIWin.Get();
    SceneObject* loseScreen = ui.UILose.Get();
    const bool winUp = winScreen && winScreen->ActiveInHierarchy();
    const bool loseUp = loseScreen && loseScreen->ActiveInHierarchy();
    if (!winUp && !loseUp) return false;
    if (ended_) return true;
    // A person reads the screen a moment before pressing.
    if (++endFrames_ < kStandFrames) return true;
    endFrames_ = 0;
    ended_ = true;
    RecordEnd(winUp);
    shopDue_ = shop && winUp;
    if (FinishedAll()) return true;
    ++stage_;
    // A loss replays the stage; the bot moves on to the next one instead.
    if (loseUp) ui.SetLevel(stage_);
    Button* button =
        winUp ? (ui.uiWin ? ui.uiWin->claim.Get() : nullptr) : (ui.uiLose ? ui.uiLose->nothanks.Get() : nullptr);
    // Someone else's press (an input script's video offer) is already paying out.
    if (button && button->GetSceneObject().ActiveInHierarchy() && !button->IsInteractable()) {
        waitFrames_ = 5;
        return true;
    }
    if (!TapButton(button)) {
        Vantor::LogError("autoplay: the end screen has no button to press");
        Application::Quit();
    }
    waitFrames_ = 5;
    return true;
}

bool Autoplay::StepOffer(UIManager& ui) {
    // The in-stage offer: look a moment, then go on without an item.
    SceneObject* offer = ui.UIInGameShop.Get();
    if (!offer || !offer->ActiveInHierarchy()) return false;
    if (++offerFrames_ < kStandFrames) return true;
    offerFrames_ = 0;
    UIInGameShop* controller = offer->GetComponent<UIInGameShop>();
    if (!TapButton(controller ? controller->done.Get() : nullptr)) {
        Vantor::LogError("autoplay: the offer has no button to press");
        Application::Quit();
    }
    waitFrames_ = 5;
    return true;
}

void Autoplay::StepMainMenu(UIManager& ui, GameManager& gm, RunState& run) {
    ended_ = false;
    Begin(ui.Level());
    Player* p = run.player.Get();
    SceneObject* menu = ui.UIMainMenu.Get();
    // The stage builds behind the menu; the run can start once the character stands.
    if (!p || !p->GetSceneObject().ActiveInHierarchy() || !gm.commanders || ui.TransitionRunning() || !menu ||
        !menu->ActiveInHierarchy()) {
        standingFrames_ = 0;
        return;
    }
    // Give the start zone its first contact (the character stands idle) before playing.
    if (++standingFrames_ < kStandFrames) return;
    standingFrames_ = 0;
    UIMainMenu* controller = menu->GetComponent<UIMainMenu>();
    if (shopDue_) {
        shopFrames_ = 0;
        buying_ = -1;
        if (!TapButton(controller ? controller->skin.Get() : nullptr)) {
            Vantor::LogError("autoplay: the main menu has no shop button to press");
            shopDue_ = false;
        }
        waitFrames_ = 5;
        return;
    }
    if (!TapButton(controller ? controller->play.Get() : nullptr)) {
        Vantor::LogError("autoplay: the main menu has no play button to press");
        Application::Quit();
        return;
    }
    BeginStageCounts();
    waitFrames_ = 5;
}

void Autoplay::BeginStageCounts() {
    if (platform::RenderSystem* rs = platform::RenderSystem::Current()) rs->ResetDrawStatistics();
    stageStart_ = Time::GameTime();
    startStanding_ = CharacterStanding();
    taps_ = 0;
    shots_ = 0;
    hits_ = 0;
    missed_ = 0;
    shotDown_ = false;
    enemyShots_.clear();
    hitBy_.clear();
    explosiveRound_ = {};
    tapAtExplosive_ = false;
    onEnemySince_ = -1;
    inStage_ = true;
    wasPlaying_ = false;
    windowOpen_ = false;
    quietSince_ = lastFrameReal_ = Time::RealTime();
    longestQuiet_ = 0;
    firstOnTarget_ = 0;
    windows_.clear();
    killedSide_.clear();
    killedDistance_ = 0;
}

void Autoplay::StepGameplay() {
    if (neverTap) return;
    // A person sees the laser reach the enemy a moment before the finger moves. Both
    // the reaction and the finger's pace run in real time: slow motion gives the
    // player time, which is what it is for.
    // A live explosive in the sight is worth a round: it takes out the group around it.
    // One round is enough, so while that one is on its way the finger waits.
    const double now = Time::RealTime();
    LaserAim* laser = Laser();
    Explosion* x = laser ? laser->ExplosiveInSight() : nullptr;
    if (x && x->Blown()) x = nullptr;
    if (x && explosiveRound_) return;
    if (!x && !LaserOnEnemy()) {
        onEnemySince_ = -1;
        return;
    }
    if (onEnemySince_ < 0) onEnemySince_ = now;
    if (now - onEnemySince_ < reactionSeconds) return;
    if (now - lastTap_ < kTapSpacing) return;
    lastTap_ = now;
    ++taps_;
    tapAtExplosive_ = x != nullptr;
    Engine::Current()->GetInput().Tap({Screen::Width() * 0.5f, Screen::Height() * 0.35f});
}

void Autoplay::LeaveShop() {
    UIManager* ui = UIManager::Instance();
    UIShop* s = ui && ui->UIShop ? ui->UIShop->GetComponent<UIShop>() : nullptr;
    shopDue_ = false;
    buying_ = -1;
    if (!TapButton(s ? s->back.Get() : nullptr)) {
        Vantor::LogError("autoplay: the shop has no back button to press");
        Application::Quit();
    }
    waitFrames_ = 5;
}

void Autoplay::ShopStep() {
    UIManager* ui = UIManager::Instance();
    UIShop* s = ui && ui->UIShop ? ui->UIShop->GetComponent<UIShop>() : nullptr;
    if (!s || !shopDue_ || ++shopFrames_ > 600) {
        if (shopDue_) Vantor::LogError("autoplay: no purchase came about in the shop");
        LeaveShop();
        return;
    }
    if (s->uiSkinButton.empty()) return;       // the cards come with the shop's first frame
    if (s->pager && s->pager->isLerp) return;  // a card is pressed where it comes to rest
    if (buying_ >= 0) {
        const UISkinButton* card = s->Card(buying_);
        if (!card) {
            LeaveShop();
            return;
        }
        const UISkinButton& item = *card;
        if (item.locked) {
            Vantor::LogError("autoplay: the buy button did not buy " + item.Id());
        } else {
            const bool outfit = item.Type() == SKIN::Outfit;
            const std::string& equipped = outfit ? ui->EquippedOutfit() : ui->EquippedWeapon();
            Print("autoplay: bought " + item.Id() + " for " + std::to_string(item.price) + " gems" +
                  (equipped == item.Id() ? ", equipped" : ", NOT equipped") + ", " + std::to_string(ui->Cash()) +
                  " left");
            if (!results.empty()) results.back().bought = item.Id();
        }
        LeaveShop();
        return;
    }
    // The cheapest item not owned that the gems cover; the first in catalogue order on a tie.
    int pick = -1;
    for (int i = 0; i < static_cast<int>(s->uiSkinButton.size()); ++i) {
        const UISkinButton* item = s->Card(i);
        if (item && item->locked && item->price <= ui->Cash() && (pick < 0 || item->price < s->Card(pick)->price))
            pick = i;
    }
    if (pick < 0) {
        Print("autoplay: nothing in the shop for " + std::to_string(ui->Cash()) + " gems");
        LeaveShop();
        return;
    }
    const UISkinButton& item = *s->Card(pick);
    Button* press = nullptr;
    if (s->currSkin != item.Type())
        press = s->TabButton(item.Type());
    else if (s->selectedButton != pick)
        press = item.buttonSkin.Get();
    else {
        press = s->buyButton.Get();
        buying_ = pick;
    }
    if (!TapButton(press)) {
        Vantor::LogError("autoplay: cannot press the shop's way to " + item.Id());
        LeaveShop();
        return;
    }
    waitFrames_ = 3;
}
