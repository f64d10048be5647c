#include "core/GameManager.h"

#include <cmath>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "core/CallbackManager.h"
#include "core/ScreenOptimizer.h"
#include "core/WaitThenRun.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/device/Screen.h"
#include "platform/io/Http.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "screens/UIManager.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"

using namespace platform;

void GameManager::Fields(FieldSink& f) {
    f("player", &GameManager::player);
    f("screenOptimizer", &GameManager::screenOptimizer);
    f("vib", &GameManager::vib);
}

void GameManager::Start() {
    Application::SetTargetFrameRate(30);
    if (!player) player = Ref<Player>(GetSceneObject().GetScene()->FindObjectOfType<Player>());
    if (CallbackManager* hub = CallbackManager::Instance()) {
        hub->OnEnemyHit.Subscribe(this, &GameManager::EnemyHit);
        hub->OnPlayerHit.Subscribe(this, &GameManager::PlayerHit);
    }
}

void GameManager::StartGame() {
    Player* p = player.Get();
    if (!p) return;
    p->SetIdle();
    if (p->animator) p->animator->SetEnabled(true);
}

void GameManager::FinishGame() {
    if (UIManager* ui = UIManager::Instance) ui->WinGame();
}

void GameManager::EnemyHit(Enemy* enemy, Bullet* bullet) {
    if (enemy) enemy->GetHit(bullet, enemy);
    if (SoundManager::Instance) SoundManager::Instance->PlaySFX(SFX::HITENEMY);
}

void GameManager::PlayerHit(Player* p, Bullet* /*bullet*/) {
    if (!isPlaying) return;
    isPlaying = false;
    if (p) {
        Tweens::Kill(&p->GetTransform());
        if (p->animator) p->animator->SetEnabled(false);
    }
    if (UIManager* ui = UIManager::Instance) ui->LoseGame();
}

void GameManager::WaitAndExecute(std::function<void()> action, float f) {
    StartTask(WaitThenRun(std::move(action), f));
}

void GameManager::DestroyObject(SceneObject* obj) {
    if (obj) Destroy(obj);
}

void GameManager::UseWeapon(const std::string& weaponId) { StartTask(UseWeaponTask(weaponId)); }

Task GameManager::UseWeaponTask(std::string weaponId) {
    ResourceManager* rm = ResourceManager::Instance;
    if (!rm) co_return;
    Ref<Weapons> delivered;
    co_await rm->LoadWeapons(weaponId, [&delivered](Weapons* w) { delivered = Ref<Weapons>(w); }, nullptr);
    Weapons* set = delivered.Get();
    if (!set) co_return;
    set->GetTransform().SetPosition(Vec3(0.0f));
    set->GetTransform().SetEulerAngles(Vec3(0.0f));
    if (Player* p = player.Get()) p->EquipWeapon(set);
}

void GameManager::InterpolateTimeScale(float interpolateTime, float value) {
    if (interpolation_) StopTask(interpolation_);
    interpolation_ = StartTask(InterpolateTimeScaleTask(interpolateTime, value));
}

Task GameManager::InterpolateTimeScaleTask(float interpolateTime, float value) {
    const float start = Time::TimeScale();
    float counter = 0;
    if (interpolateTime <= 0) {
        Time::SetTimeScale(value);
        co_return;
    }
    const float diff = std::fabs(start - value);
    for (;;) {
        if (UIManager::Instance && UIManager::Instance->isPaused) co_return;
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
    UIManager* ui = UIManager::Instance;
    ResourceManager* rm = ResourceManager::Instance;
    Player* p = player.Get();
    if (ui) {
        ui->SetBulletParent(false);
        ui->SetPause(false);
    }
    if (rm && rm->airDrop && p) {
        SceneObject* crate = rm->airDrop.Get();
        crate->SetActive(true);
        const Vec3 at = p->GetTransform().Position();
        crate->GetTransform().SetPosition(at + Vec3(30, 50, 5));
        Ref<Animator> anim = rm->animAirDrop;
        Tweens::MoveY(&crate->GetTransform(), at.y, 1.0f).OnComplete([anim] {
            if (Animator* a = anim.Get()) a->Play("AirDrop");
        });
    }
    if (ui) ui->SetUIInGameShop();
    StartTask(OfferTask());
}

Task GameManager::OfferTask() {
    co_await WaitForSeconds(3);
    if (Player* p = player.Get()) p->SetIdle();
    UIManager* ui = UIManager::Instance;
    if (!ui) co_return;
    SceneObject* offer = ui->UIInGameShop.Get();
    if (!offer) {
        // The offer ends the stage when the player is done with it; without an offer screen the
        // stage would never end, so it ends here.
        Vantor::LogWarning("InGameShop: no offer screen; finishing the stage");
        FinishGame();
        co_return;
    }
    offer->SetActive(true);
    ui->SetShop();
}

void GameManager::LoadStage(int level) {
    // Two loads at once would leave two stage roots; the newer one wins.
    if (loading_) StopTask(loading_);
    loading_ = StartTask(LoadStageTask(level));
}

Task GameManager::LoadStageTask(int level) {
    Player* p = player.Get();
    if (p) {
        p->GetSceneObject().SetActive(false);
        p->GetTransform().SetParent(nullptr, true);
    }
    UIManager* ui = UIManager::Instance;
    if (ui) ui->levelSelected = level;
    const int fileNumber = StageFileNumber(level);
    if (p && p->rb) p->rb->useGravity = false;
    if (ui) ui->ResetGameplay();
    Vantor::Log("LoadStage:  " + std::to_string(level));
    if (ui) ui->SetTextCurrent("Enter", level);

    if (SceneObject* old = environment.Get()) {
        if (e_environment) e_environment->reset.clear();
        Destroy(old);
        co_await WaitForFixedUpdate();
        co_await WaitForFixedUpdate();
    }
    Scene& scene = *GetSceneObject().GetScene();
    SceneObject* root = scene.CreateObject("Environment");
    environment = Ref<SceneObject>(root);

    Resources& resources = Engine::Current()->GetResources();
    const std::string file = StageFilePath(resources.StreamingAssetsPath().string(), fileNumber);
    auto request = Engine::Current()->GetHttp().Get(Http::FileUrl(file));
    co_await WaitFor(request);
    if (!request->Error().empty()) {
        Vantor::LogError("Error while retrieving stage data");
        Vantor::LogError(file + ": " + request->Error());
        co_return;
    }
    std::shared_ptr<E_Environment> env = E_Environment::Parse(request->Text(), file);
    if (!env) co_return;
    e_environment = env;
    env->FillDicts(file);

    int index = 0;
    for (E_Object& o : env->objs) {
        ++index;
        auto key = env->dicts.find(o.k);
        if (key == env->dicts.end()) {
            Vantor::LogError(file + ": object " + std::to_string(index) + " has key " + std::to_string(o.k) +
                             ", which the key table does not name; skipped");
            continue;
        }
        const std::string path = TrimBlanks(key->second);
        auto tmpl = resources.Load<Template>(path);
        SceneObject* clone = tmpl && tmpl->Root() && environment ? scene.Instantiate(*tmpl) : nullptr;
        if (!clone) {
            Vantor::LogError(file + ": object " + std::to_string(index) + " names \"" + path +
                             "\", which is no template; skipped");
            continue;
        }
        clone->GetTransform().SetParent(&root->GetTransform(), true);
        o.p = {o.p.x / 1000, o.p.y / 1000, o.p.z / 1000};
        o.r = {o.r.x / 1000, o.r.y / 1000, o.r.z / 1000};
        o.s = {o.s.x / 1000, o.s.y / 1000, o.s.z / 1000};
        clone->GetTransform().SetLocalPosition(o.p.ToVec3());
        clone->GetTransform().SetEulerAngles(o.r.ToVec3());
        clone->GetTransform().SetLocalScale(o.s.ToVec3());
        for (Transform* t : clone->GetComponentsInChildren<Transform>()) {
            E_Reset r{t->Position(), t->EulerAngles(), t->LocalScale()};
            env->reset.emplace_back(Ref<SceneObject>(&t->GetSceneObject()), r);
        }
        co_await WaitForFixedUpdate();
    }
    co_await WaitForFixedUpdate();

    commanders = Ref<Commanders>(root->GetComponentInChildren<Commanders>());
    Commander* stand = commanders ? commanders->agentStand.Get() : nullptr;
    p = player.Get();
    if (!commanders) Vantor::LogError(file + ": the stage has no Commanders; the character is not placed");
    else if (!stand) Vantor::LogError(file + ": the stage root has no agentStand; the character is not placed");
    if (p && stand) {
        p->GetSceneObject().SetActive(true);
        p->GetTransform().SetPosition(stand->GetTransform().LocalPosition());
        if (p->rb) p->rb->useGravity = true;
        p->SetRagdoll(false);
        p->isBossKilled = false;
        p->isFlip = false;
        p->isBoss = false;
    }
    if (ResourceManager* rm = ResourceManager::Instance)
        if (SceneObject* crate = rm->airDrop.Get()) crate->SetActive(false);
    if (ui && ui->Level() == 1) ui->isTutorial = true;
}
