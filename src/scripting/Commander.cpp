#include "scripting/Commander.h"

#include "combat/Enemy.h"
#include "combat/MetaTarget.h"
#include "combat/Player.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "combat/RunState.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "scripting/Commanders.h"
#include "scripting/VehicleCar.h"

using namespace platform;

void Command::Fields(FieldSink& f) {
    f("anim", &Command::anim);
    f("destination", &Command::destination);
    f("fValue", &Command::fValue);
    f("fTime", &Command::fTime);
    f("strValue", &Command::strValue);
    f("vehicleCar", &Command::vehicleCar);
    f("carScript", &Command::carScript);
    f("setObject", &Command::setObject);
}

void Commander::Fields(FieldSink& f) {
    f("interpolateEnter", &Commander::interpolateEnter);
    f("interpolateExit", &Commander::interpolateExit);
    f("timeSlowDown", &Commander::timeSlowDown);
    f("commands", &Commander::commands);
    f("isFlip", &Commander::isFlip);
    f("isWantFlip", &Commander::isWantFlip);
    f("metaTarget", &Commander::metaTarget);
    f("executeOnExit", &Commander::executeOnExit);
}

namespace {

Player* Character() {
    RunState* run = RunState::Instance();
    return run ? run->player.Get() : nullptr;
}

void SetParam(Player* p, const std::string& name, bool value) {
    if (p && p->animator && !name.empty()) p->animator->SetBool(name, value);
}

void HandWeight(Player* p, float w) {
    if (!p || !p->animator) return;
    const int layer = p->animator->GetLayerIndex("Hand");
    if (layer >= 0) p->animator->SetLayerWeight(layer, w);
}

void Slam(Player* p, const Vec3& offset) {
    if (ResourceManager* rm = ResourceManager::Instance())
        rm->StartParticle("CartoonyBodySlam", p->GetTransform().Position() + offset, math::Euler(Vec3(-90, 0, 0)));
}

void ResetAllParameters(Player* p) {
    if (!p->animator) return;
    for (const std::string& n : p->characterParams) p->animator->SetBool(n, false);
}

Transform* Root(Player* p) { return p->rb ? &p->rb->GetTransform() : &p->GetTransform(); }

bool IsAimKind(ANIM_COMMAND k) {
    return k == ANIM_COMMAND::AIM_UP || k == ANIM_COMMAND::AIM_DOWN || k == ANIM_COMMAND::AIM_FRONT ||
           k == ANIM_COMMAND::AIM_BACK;
}

float AimDegree(ANIM_COMMAND k) {
    switch (k) {
        case ANIM_COMMAND::AIM_UP: return 75.0f;
        case ANIM_COMMAND::AIM_DOWN: return -96.16f;
        case ANIM_COMMAND::AIM_BACK: return 180.0f;
        case ANIM_COMMAND::AIM_45: return 45.0f;
        default: return 0.0f;
    }
}

// The jump tween of the jump kinds. The command list goes on at once; `land` runs when the
// tween completes, wherever the character is by then.
void Leap(Player* p, const Command& c, std::function<void(Player*)> land) {
    p->SetSTATE(CHARACTER_STATE::ANIMATION);
    SetParam(p, c.strValue, true);
    Ref<Player> who(p);
    Ref<RigidBody> body = p->rb;
    Tweens::Jump(Root(p), c.destination->GetTransform().Position(), c.fValue, 1, c.fTime)
        .SetEase(Ease::InQuad)
        .OnUpdate([body] { HoldStill(body.Get()); })
        .OnComplete([who, land = std::move(land)] {
            if (Player* q = who.Get()) land(q);
        });
}

void LandAndRun(Player* q, const std::string& param) {
    q->SetSTATE(CHARACTER_STATE::RUNNING);
    q->ParticleSet(true);
    SetParam(q, param, false);
    if (q->isBossKilled) q->CelebrationBoss();
}

void ClearIsReloadLater(Player* p, bool dustOn) {
    RunState* run = RunState::Instance();
    if (!run) return;
    Ref<Player> who(p);
    run->WaitAndExecute(
        [who, dustOn] {
            Player* q = who.Get();
            if (!q) return;
            SetParam(q, "IsReload", false);
            if (dustOn) q->ParticleSet(true);
        },
        0.1f);
}

void RideCar(Player* q, const Command& c) {
    q->SetSTATE(CHARACTER_STATE::IDLE);
    if (q->animator) q->animator->Play("CAR_SHOOT");
    SetParam(q, c.strValue, false);
    VehicleCar* car = c.carScript.Get();
    if (!car) {
        Vantor::LogError("CAR command without carScript; the ride does not start");
        return;
    }
    if (car->playerHolder) Root(q)->SetParent(car->playerHolder.Get(), true);
    if (car->anim) car->anim->Play("Wheel");
    SceneObject* vehicle = c.vehicleCar.Get();
    if (!vehicle || !car->endDestination) {
        Vantor::LogError("CAR command without vehicleCar or endDestination; the car does not drive");
        return;
    }
    Ref<VehicleCar> carRef(car);
    Tweens::Move(&vehicle->GetTransform(), car->endDestination->GetTransform().Position(), 15.0f)
        .SetEase(Ease::InOutCubic)
        .OnComplete([carRef] {
            if (VehicleCar* v = carRef.Get()) v->StopCar();
        });
}

void SlideTimeScale(float seconds, float target) {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnTimeScaleSlide.Raise(seconds, target);
}

}  // namespace

void Commander::OnTriggerEnter(Collider& other) {
    if (!other.GetSceneObject().CompareTag("Player")) return;
    SlideTimeScale(interpolateEnter, timeSlowDown);
    DoCommandEnter(&other);
}

void Commander::EndAim() {
    Player* p = Character();
    if (!p) return;
    if (MetaTarget* mt = metaTarget.Get()) {
        mt->StopAnim();
        p->SetMetaTarget(nullptr);
        p->ParticleSet(false);
    } else {
        p->upperBody.Reset();
    }
}

void Commander::DoCommandEnter(Collider* other) {
    if (commands.empty()) return;
    Player* p = Character();
    if (!p) return;
    CallbackManager* hub = CallbackManager::Instance();

    if (p->isBossKilled) {
        p->isFlip = false;
        p->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
        ResetAllParameters(p);
        SlideTimeScale(interpolateEnter, 1);
        EndAim();
        DoCommandExit(other);
        HandWeight(p, 0);
        p->CelebrationBoss();
        return;
    }
    if (isWantFlip && p->isBoss) p->isFlip = !p->isFlip;
    if (p->isFlip != isFlip) return;

    // Copied: a command may destroy or reshape what the list refers to.
    const std::vector<Command> list = commands;
    for (const Command& c : list) {
        switch (c.anim) {
            case ANIM_COMMAND::NONE: SetParam(p, "IsIdle", true); break;
            case ANIM_COMMAND::RUN:
                p->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
                ResetAllParameters(p);
                break;
            case ANIM_COMMAND::JUMP:
                if (!c.destination) {
                    Vantor::LogWarning("Destination is NULL");
                    break;
                }
                p->ParticleSet(false);
                Leap(p, c, [param = c.strValue](Player* q) {
                    Slam(q, Vec3(0));
                    q->SetSTATE(CHARACTER_STATE::RUNNING);
                    q->ParticleSet(true);
                    SetParam(q, param, false);
                    if (q->isBossKilled) q->CelebrationBoss();
                });
                Slam(p, Vec3(0));
                break;
            case ANIM_COMMAND::PLAY_ANIM:
                if (p->animator) p->animator->Play(c.strValue);
                break;
            case ANIM_COMMAND::FRONTFLIP:
                p->ParticleSet(false);
                HandWeight(p, 0);
                if (p->weapons) p->weapons->Reload();
                SetParam(p, "IsReload", true);
                ClearIsReloadLater(p, false);
                if (!c.destination) {
                    Vantor::LogWarning("Destination is NULL");
                    break;
                }
                Leap(p, c, [param = c.strValue](Player* q) {
                    q->SetSTATE(CHARACTER_STATE::RUNNING);
                    q->ParticleSet(true);
                    Slam(q, Vec3(0, 1, 0));
                    SetParam(q, param, false);
                    if (q->isBossKilled) q->CelebrationBoss();
                });
                Slam(p, Vec3(0, 1, 0));
                p->SetAimTarget(nullptr);
                break;
            case ANIM_COMMAND::BACKFLIP:
                p->ParticleSet(false);
                HandWeight(p, 0);
                ClearIsReloadLater(p, false);
                if (!c.destination) {
                    Vantor::LogWarning("Destination is NULL");
                    break;
                }
                Leap(p, c, [param = c.strValue](Player* q) { LandAndRun(q, param); });
                p->SetAimTarget(nullptr);
                break;
            case ANIM_COMMAND::AIM_UP:
            case ANIM_COMMAND::AIM_DOWN:
            case ANIM_COMMAND::AIM_FRONT:
            case ANIM_COMMAND::AIM_BACK:
            case ANIM_COMMAND::AIM_45:
                if (MetaTarget* mt = metaTarget.Get()) mt->StartAnim();
                HandWeight(p, 1);
                p->SetAimDegree(AimDegree(c.anim), c.fValue);
                p->SetAimTarget(p->direction ? &p->direction->GetTransform() : nullptr);
                break;
            case ANIM_COMMAND::SLIDE_FRONT:
                p->ParticleSet(false);
                SetParam(p, c.strValue, true);
                break;
            case ANIM_COMMAND::SLIDE_BACK:
            case ANIM_COMMAND::SLIDE_BOTTOM_RIGHT:
            case ANIM_COMMAND::SLIDE_BOTTOM_LEFT: break;
            case ANIM_COMMAND::OPEN_AIM:
                if (MetaTarget* mt = metaTarget.Get()) mt->StartAnim();
                break;
            case ANIM_COMMAND::CLOSE_AIM:
                if (MetaTarget* mt = metaTarget.Get()) mt->StopAnim();
                p->SetAimTarget(nullptr);
                break;
            case ANIM_COMMAND::ENEMY_SHOOT: {
                Enemy* e = c.destination ? c.destination->GetComponent<Enemy>() : nullptr;
                if (!c.destination) {
                    Vantor::LogError("enemy is null");
                    return;
                }
                if (!e) {
                    Vantor::LogError("ENEMY_SHOOT destination " + c.destination->Path() + " has no Enemy");
                    break;
                }
                if (!e->wasBeingShot) e->ShootNoMiss();
                break;
            }
            case ANIM_COMMAND::RELOAD:
                HandWeight(p, 1);
                if (p->weapons) p->weapons->Reload();
                SetParam(p, "IsReload", true);
                ClearIsReloadLater(p, true);
                break;
            case ANIM_COMMAND::START_GAME:
                if (hub) hub->OnStartZone.Raise();
                break;
            case ANIM_COMMAND::FINISH_GAME:
                if (hub) hub->OnFinishZone.Raise();
                break;
            case ANIM_COMMAND::RUNFLIP:
                if (p->isBoss) p->GetTransform().SetEulerAngles(Vec3(0, 270, 0));
                break;
            case ANIM_COMMAND::BOSS: p->isBoss = true; break;
            case ANIM_COMMAND::CAR:
                p->ParticleSet(false);
                if (!c.destination) {
                    Vantor::LogError("Destination is Null");
                    break;
                }
                Leap(p, c, [c](Player* q) { RideCar(q, c); });
                p->SetAimTarget(nullptr);
                break;
            case ANIM_COMMAND::SETOBJECT_TRUE:
            case ANIM_COMMAND::SETOBJECT_FALSE:
                if (!c.setObject) {
                    Vantor::LogError("Object is Null");
                    break;
                }
                c.setObject->SetActive(c.anim == ANIM_COMMAND::SETOBJECT_TRUE);
                break;
        }
        // A command may have replaced or destroyed the character (a finish, a celebration).
        p = Character();
        if (!p) return;
    }
}

void Commander::DoCommandExit(Collider* /*other*/) {
    Player* p = Character();
    if (!p) return;
    for (const Command& c : commands)
        if (IsAimKind(c.anim)) p->SetAimDegree(0, 0);
}

void Commander::OnTriggerExit(Collider& other) {
    Player* p = Character();
    if (!p) return;
    const bool isPlayer = other.GetSceneObject().CompareTag("Player");
    if (p->isBoss && p->isFlip == isFlip && isPlayer) {
        for (const Command& c : commands) {
            if (c.anim != ANIM_COMMAND::ENEMY_SHOOT) continue;
            if (!c.destination) {
                Vantor::LogError("enemy is null");
                return;
            }
            if (Enemy* e = c.destination->GetComponent<Enemy>()) e->wasBeingShot = false;
        }
    }
    if (!executeOnExit) return;
    if (p->isFlip != isFlip || !isPlayer) return;
    SlideTimeScale(interpolateEnter, 1);
    EndAim();
    DoCommandExit(&other);
    HandWeight(p, 0);
    if (p->isBossKilled) p->CelebrationBoss();
}
