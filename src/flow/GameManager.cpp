#include "flow/GameManager.h"

#include "combat/Bullet.h"

#include <cmath>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "flow/ScreenOptimizer.h"
#include "flow/StageBuilder.h"
#include "flow/StageCheck.h"
#include "platform/animation/Animator.h"
#include "platform/device/Screen.h"
#include "platform/io/Http.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "scripting/Commanders.h"

using namespace platform;

namespace {
// Where the crate starts its fall, from the character.
const Vec3 CRATE_DROP_OFFSET(30, 50, 5);
// Faults of a refused stage written to the log; the rest are counted.
constexpr size_t LOGGED_FAULTS = 10;

// Why the stage checker refuses the stage file `text` (its first fault, with a count of the
// others), or "" when it passes. Every fault up to LOGGED_FAULTS is logged.
std::string RefusedStage(const std::string& text, const std::string& file) {
    const std::vector<StageFault> faults = StageCheck::CheckText(Engine::Current()->Config().assetRoot, text, file);
    if (faults.empty()) return "";
    for (size_t i = 0; i < faults.size() && i < LOGGED_FAULTS; ++i)
        Vantor::LogError("Stage check: " + StageCheck::Format(faults[i]));
    if (faults.size() > LOGGED_FAULTS)
        Vantor::LogError("Stage check: " + std::to_string(faults.size() - LOGGED_FAULTS) + " more fault(s) in " + file);
    std::string why = "refused by the stage check: " + StageCheck::Format(faults[0]);
    if (faults.size() > 1) why += " (and " + std::to_string(faults.size() - 1) + " more fault(s))";
    return why;
}
}  // namespace

void GameManager::Fields(FieldSink& f) {
    f("screenOptimizer", &GameManager::screenOptimizer);
    f("stageTimeLimitSeconds", &GameManager::stageTimeLimitSeconds);
}

// The clock advances only while the run is playing, so time spent before the start or after the
// end does not count. A limit of 0 or less turns the check off.
void GameManager::Update() {
    RunState* run = RunState::Instance();
    if (!run || !run->isPlaying || stageOver_) return;
    runSeconds_ += Time::DeltaTime();
    if (stageTimeLimitSeconds <= 0 || runSeconds_ <= stageTimeLimitSeconds) return;
    // Content that cannot be won (no finish reached, an enemy that cannot die) must not keep
    // the player, or the bot, waiting for ever.
    const std::string why = "stage " + std::to_string(loadedLevel_) + " did not end within " +
                            std::to_string(static_cast<int>(stageTimeLimitSeconds)) + " s of play";
    Vantor::LogError(why + "; stopped");
    // Both flags change before the event goes out, so a listener already sees a stopped run and
    // the next Update returns early.
    run->isPlaying = false;
    stageOver_ = true;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnStageAborted.Raise(why);
}

void GameManager::Start() {
    Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    RunState* run = RunState::Instance();
    // A character that has already registered itself is kept; the scene is searched only when
    // there is none.
    if (run && !run->player) run->player = Ref<Player>(GetSceneObject().GetScene()->FindObjectOfType<Player>());
    if (CallbackManager* hub = CallbackManager::Instance()) {
        hub->OnEnemyHit.Subscribe(this, &GameManager::EnemyHit);
        hub->OnPlayerHit.Subscribe(this, &GameManager::PlayerHit);
        hub->OnBossCelebrated.Subscribe(this, &GameManager::FinishGame);
        hub->OnTimeScaleSlide.Subscribe(this, &GameManager::InterpolateTimeScale);
        hub->OnStartZone.Subscribe(this, &GameManager::StartGame);
        hub->OnFinishZone.Subscribe(this, &GameManager::FinishZone);
    }
}

void GameManager::StartGame() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p) return;
    p->SetIdle();
    // PlayerHit switches the animator off, so a new run has to switch it on again.
    if (p->animator) p->animator->SetEnabled(true);
}

void GameManager::FinishGame() {
    if (stageOver_) return;
    // Set before the event, so a boss celebration and a finish zone in the same stage give one
    // win, even if a listener calls back into here.
    stageOver_ = true;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnGameWon.Raise();
}

void GameManager::FinishZone() {
    Commanders* root = commanders.Get();
    GameState* gs = GameState::Instance();
    // With newest level 5, finishing level 5 brings the offer, while replaying level 3 goes
    // straight to the win.
    if (root && root->inGameShop && gs && gs->userData.latestLevel <= gs->userData.level) {
        gs->cantPause = true;
        InGameShop();
        // Cleared so that the next finish zone event in this stage takes the other branch and
        // wins.
        root->inGameShop = false;
    } else {
        FinishGame();
    }
}

void GameManager::EnemyHit(Enemy* enemy, Bullet* bullet) {
    if (enemy) enemy->GetHit(bullet, enemy);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::HITENEMY);
}

void GameManager::PlayerHit(Player* p, Bullet* /*bullet*/) {
    RunState* run = RunState::Instance();
    // The first hit clears isPlaying, so further projectiles landing in the same moment cannot
    // lose the stage twice.
    if (!run || !run->isPlaying) return;
    run->isPlaying = false;
    stageOver_ = true;
    if (p) {
        // Movement tweens would otherwise keep carrying the character along after the loss.
        Tweens::Kill(&p->GetTransform());
        if (p->animator) p->animator->SetEnabled(false);
    }
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnGameLost.Raise();
}

void GameManager::WaitAndExecute(std::function<void()> action, float f) {
    // Without a RunState the action is dropped and never runs.
    if (RunState* run = RunState::Instance()) run->WaitAndExecute(std::move(action), f);
}

void GameManager::DestroyObject(SceneObject* obj) {
    if (obj) Destroy(obj);
}

void GameManager::UseWeapon(const std::string& weaponId) {
    // Two changes in a row would otherwise both arrive and leave an orphan set on the hand.
    if (weaponLoad_) StopTask(weaponLoad_);
    weaponLoad_ = StartTask(UseWeaponTask(weaponId));
}

Task GameManager::UseWeaponTask(std::string weaponId) {
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm) co_return;
    Ref<Weapons> delivered;
    auto take = [&delivered](SceneObject* o) { delivered = Ref<Weapons>(o ? o->GetComponent<Weapons>() : nullptr); };
    co_await rm->LoadWeapons(weaponId, take, nullptr);
    if (!delivered && !weaponId.empty() && weaponId != DEFAULT_WEAPON) {
        // An unknown saved weapon would leave the character unarmed in every stage.
        Vantor::LogError("UseWeapon: no weapon set \"Prefabs/Weapons/" + weaponId + "\"; using \"" + DEFAULT_WEAPON +
                         "\"");
        co_await rm->LoadWeapons(DEFAULT_WEAPON, take, nullptr);
    }
    Weapons* set = delivered.Get();
    if (!set) co_return;
    set->GetTransform().SetPosition(Vec3(0.0f));
    set->GetTransform().SetEulerAngles(Vec3(0.0f));
    RunState* run = RunState::Instance();
    if (Player* p = run ? run->player.Get() : nullptr) p->EquipWeapon(set);
}

void GameManager::InterpolateTimeScale(float interpolateTime, float value) {
    if (interpolation_) StopTask(interpolation_);
    interpolation_ = StartTask(InterpolateTimeScaleTask(interpolateTime, value));
}

// Slides linearly from the current scale: from 1 to 0.2 over 0.5 s, diff is 0.8, so after 0.25 s
// progress is 0.4 and the scale 0.6. The last step sets value exactly instead of overshooting.
Task GameManager::InterpolateTimeScaleTask(float interpolateTime, float value) {
    const float start = Time::TimeScale();
    float counter = 0;
    // Handled apart because the progress formula divides by interpolateTime.
    if (interpolateTime <= 0) {
        Time::SetTimeScale(value);
        co_return;
    }
    const float diff = std::fabs(start - value);
    for (;;) {
        // A pause ends the slide for good, so that it does not overwrite the time scale while the
        // game is paused.
        if (GameState* gs = GameState::Instance(); gs && gs->isPaused) co_return;
        counter += Time::DeltaTime();
        const float progress = counter / interpolateTime * diff;
        float current;
        if (value >= start) {
            current = start + progress;
            if (current >= value) {
                Time::SetTimeScale(value);
                co_return;
            }
        } else {
            current = start - progress;
            if (current <= value) {
                Time::SetTimeScale(value);
                co_return;
            }
        }
        Time::SetTimeScale(current);
        co_await WaitForFixedUpdate();
    }
}

void GameManager::InGameShop() {
    RunState* run = RunState::Instance();
    ResourceManager* rm = ResourceManager::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnInGameShop.Raise();
    if (rm && rm->airDrop && p) {
        SceneObject* crate = rm->airDrop.Get();
        crate->SetActive(true);
        const Vec3 at = p->GetTransform().Position();
        crate->GetTransform().SetPosition(at + CRATE_DROP_OFFSET);
        Ref<Animator> anim = rm->animAirDrop;
        Tweens::MoveY(&crate->GetTransform(), at.y, CRATE_FALL_SECONDS).OnComplete([anim] {
            if (Animator* a = anim.Get()) a->Play("AirDrop");
        });
    }
    offer_ = StartTask(OfferTask());
}

Task GameManager::OfferTask() {
    co_await WaitForSeconds(OFFER_DELAY_SECONDS);
    offer_ = {};
    // A shot already in flight at the finish can still bring the character down: the lose
    // screen is up then, and an offer over it would win the stage after all.
    if (stageOver_) {
        Vantor::Log("InGameShop: stage " + std::to_string(loadedLevel_) + " was lost before its offer; no offer");
        co_return;
    }
    RunState* run = RunState::Instance();
    if (Player* p = run ? run->player.Get() : nullptr) p->SetIdle();
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnOfferDue.Raise();
}

void GameManager::LoadStage(int level) {
    // Two loads at once would leave two stage roots; the newer one wins.
    if (loading_) StopTask(loading_);
    loading_ = StartTask(LoadStageTask(level));
}

int GameManager::BeginStageLoad(int level) {
    stageOver_ = false;
    runSeconds_ = 0;
    loadedLevel_ = level;
    RunState* run = RunState::Instance();
    CallbackManager* hub = CallbackManager::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (p) {
        p->GetSceneObject().SetActive(false);
        p->GetTransform().SetParent(nullptr, true);
    }
    // Drawn here, before the hub hears of the load: past TOTAL_STAGE the file is a random pick.
    const int fileNumber = StageFileNumber(level);
    if (p && p->rb) p->rb->SetUseGravity(false);
    // A stage starts at normal speed whatever the last one ended in (a hit slows time).
    if (interpolation_) StopTask(interpolation_);
    // The offer of the stage being left belongs to it: it never opens over the next one.
    if (offer_) StopTask(offer_);
    offer_ = {};
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(Time::PHYSICS_STEP_SECONDS);
    if (hub) hub->OnStageLoading.Raise(level);
    Vantor::Log("LoadStage:  " + std::to_string(level));
    return fileNumber;
}

Task GameManager::LoadStageTask(int level) {
    struct Busy {
        int& count;
        explicit Busy(int& c) : count(c) { ++count; }
        ~Busy() { --count; }
    } busy(activeLoads_);
    const uint64_t load = ++stageLoads_;
    auto superseded = [this, load] { return stageLoads_ != load; };
    const int fileNumber = BeginStageLoad(level);
    RunState* run = RunState::Instance();
    CallbackManager* hub = CallbackManager::Instance();

    // Shots still in flight belong to the stage being left: one fired at the last character
    // would otherwise hit the next one as it stands at the start.
    for (Bullet* b : GetSceneObject().GetScene()->FindObjectsOfType<Bullet>()) Destroy(&b->GetSceneObject());
    if (SceneObject* old = environment.Get()) {
        if (e_environment) e_environment->reset.clear();
        Destroy(old);
        co_await WaitForFixedUpdate();
        co_await WaitForFixedUpdate();
        if (superseded()) co_return;
    }
    // The stage left behind no longer holds its prefabs and models: the cache keeps what is
    // still in use, so memory stays flat over a long run of stages.
    Engine::Current()->GetResources().ReleaseUnused();
    Scene& scene = *GetSceneObject().GetScene();
    SceneObject* root = scene.CreateObject("Environment");
    environment = Ref<SceneObject>(root);

    Resources& resources = Engine::Current()->GetResources();
    const std::string file = StageFilePath(resources.StreamingAssetsPath().string(), fileNumber);
    auto request = Engine::Current()->GetHttp().Get(Http::FileUrl(file));
    co_await WaitFor(request);
    if (superseded()) co_return;
    // Without a stage no character stands: one built while this load ran is hidden again.
    auto hideCharacter = [run, hub](const std::string& why) {
        if (Player* q = run ? run->player.Get() : nullptr) q->GetSceneObject().SetActive(false);
        if (hub) hub->OnStageAborted.Raise(why);
    };
    if (!request->Error().empty()) {
        Vantor::LogError("Error while retrieving stage data");
        Vantor::LogError(file + ": " + request->Error());
        hideCharacter(file + " could not be built");
        co_return;
    }
    // The stage checker's rules are the loader's: a stage it refuses (a scale 0 that wins at
    // once, a turned root that drops the character, an empty record) is not built at all.
    if (const std::string refused = RefusedStage(request->Text(), file); !refused.empty()) {
        hideCharacter(refused);
        co_return;
    }
    std::shared_ptr<E_Environment> env = StageBuilder::Read(request->Text(), file);
    if (!env) {
        hideCharacter(file + " could not be built");
        co_return;
    }
    e_environment = env;

    int index = 0;
    for (E_Object& o : env->objs) {
        ++index;
        SceneObject* parent = environment.Get();
        if (!parent || !StageBuilder::Place(scene, resources, *env, o, index, *parent, file)) continue;
        co_await WaitForFixedUpdate();
        if (superseded()) co_return;
    }
    co_await WaitForFixedUpdate();
    if (superseded()) co_return;

    SceneObject* built = environment.Get();
    Commanders* stage = built ? StageBuilder::Root(*built, file) : nullptr;
    commanders = Ref<Commanders>(stage);
    Player* p = run ? run->player.Get() : nullptr;
    if (!stage || (p && !StageBuilder::StandCharacter(*p, *stage, file))) hideCharacter(file + " could not be built");
    if (ResourceManager* rm = ResourceManager::Instance())
        if (SceneObject* crate = rm->airDrop.Get()) crate->SetActive(false);
    if (hub) hub->OnStageLoaded.Raise(level);
}
