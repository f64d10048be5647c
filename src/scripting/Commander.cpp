/*
 * A trigger zone that scripts the player: on entry it slides the time scale and runs its command
 * list in order, each kind through a handler found in a table by its enum value. Handlers return
 * at once; leaps and rides go on in tweens, and their endings run in callbacks. The player's
 * isFlip must match the zone's for the commands to run, which lets zones serve one direction of a
 * boss route. On exit, when executeOnExit is set, the aim and the time scale are put back.
 */
#include "scripting/Commander.h"

#include <array>
#include <functional>
#include <optional>

#include "combat/Enemy.h"
#include "combat/MetaTarget.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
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

constexpr float RELOAD_PARAMETER_SECONDS = 0.1f;  // scaled seconds "IsReload" stays set
constexpr float CAR_RIDE_SECONDS = 15.0f;         // scaled seconds of the car's drive
const Vec3 RUNNING_EULER(0, 90, 0);               // the character runs along +x
const Vec3 MIRRORED_RUNNING_EULER(0, 270, 0);     // the mirrored boss route runs along -x

// Null when there is no run or its player is gone; callers look it up afresh instead of keeping
// the pointer.
Player* Character() {
    RunState* run = RunState::Instance();
    return run ? run->player.Get() : nullptr;
}

// An empty name is skipped, so a command with no strValue touches no parameter.
void SetParam(Player* p, const std::string& name, bool value) {
    if (p && p->animator && !name.empty()) p->animator->SetBool(name, value);
}

void HandWeight(Player* p, float w) {
    if (!p || !p->animator) return;
    const int layer = p->animator->GetLayerIndex("Hand");
    // A negative index means the controller has no such layer, and then there is no weight to set.
    if (layer >= 0) p->animator->SetLayerWeight(layer, w);
}

void Slam(Player* p, const Vec3& offset) {
    if (ResourceManager* rm = ResourceManager::Instance())
        rm->StartParticle("CartoonyBodySlam", p->GetTransform().Position() + offset, math::Euler(Vec3(-90, 0, 0)));
}

// Clears just the parameters listed in characterParams. Unlike SetParam, it needs a player that is
// not null.
void ResetAllParameters(Player* p) {
    if (!p->animator) return;
    for (const std::string& n : p->characterParams) p->animator->SetBool(n, false);
}

// The transform that leaps and rides act on: the rigid body's where there is one, so the body
// itself is moved, else the player's own.
Transform* Root(Player* p) { return p->rb ? &p->rb->GetTransform() : &p->GetTransform(); }

bool IsAimKind(ANIM_COMMAND k) {
    return k == ANIM_COMMAND::AIM_UP || k == ANIM_COMMAND::AIM_DOWN || k == ANIM_COMMAND::AIM_FRONT ||
           k == ANIM_COMMAND::AIM_BACK;
}

// The up-down angle of an aim in degrees; straight ahead is 0, which is what AIM_FRONT gets from
// the default case.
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
    // The callers have checked destination, which is read here without a test. The state changes
    // before the tween starts and stays ANIMATION until the landing callback sets another.
    p->SetSTATE(CHARACTER_STATE::ANIMATION);
    SetParam(p, c.strValue, true);
    // The tween outlives this call, so it holds references that can be tested; a player destroyed
    // in mid-leap simply never lands.
    Ref<Player> who(p);
    Ref<RigidBody> body = p->rb;
    Tweens::Jump(Root(p), c.destination->GetTransform().Position(), c.fValue, 1, c.fTime)
        .SetEase(Ease::InQuad)
        .OnUpdate([body] { HoldStill(body.Get()); })
        .OnComplete([who, land = std::move(land)] {
            if (Player* q = who.Get()) land(q);
        });
}

// The landing of the jump kinds: running again, the dust on, the leap's parameter cleared and,
// after a boss kill, the celebration.
void LandAndRun(Player* q, const std::string& param, std::optional<Vec3> slam) {
    q->SetSTATE(CHARACTER_STATE::RUNNING);
    q->ParticleSet(true);
    if (slam) Slam(q, *slam);
    SetParam(q, param, false);
    // A boss killed during the leap is celebrated only now, once the character is down and
    // running.
    if (q->isBossKilled) q->CelebrationBoss();
}

// A leap of the jump kinds, or the warning when its marker is missing.
bool LeapWithLanding(Player* p, const Command& c, std::optional<Vec3> slam) {
    if (!c.destination) {
        Vantor::LogWarning("Destination is NULL");
        return false;
    }
    // The parameter name is copied because c belongs to a list local to DoCommandEnter, which is
    // gone by the time of the landing.
    Leap(p, c, [param = c.strValue, slam](Player* q) { LandAndRun(q, param, slam); });
    return true;
}

// Ends the short "IsReload" pulse the reload kinds begin. The timer runs on RunState, and dustOn
// also restores the dust for kinds that have no landing to do it.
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
        RELOAD_PARAMETER_SECONDS);
}

// Runs when the leap onto the seat completes. Each missing part stops the sequence where it is
// needed: without carScript the character stays idle in the shooting pose, and without a vehicle
// or an end point it is seated but the car does not drive.
void RideCar(Player* q, const Command& c) {
    q->SetSTATE(CHARACTER_STATE::IDLE);
    if (q->animator) q->animator->Play("CAR_SHOOT");
    SetParam(q, c.strValue, false);
    VehicleCar* car = c.carScript.Get();
    if (!car) {
        Vantor::LogError("CAR command without carScript; the ride does not start");
        return;
    }
    // Attached before the drive starts, so the character is carried along wherever playerHolder
    // goes.
    if (car->playerHolder) Root(q)->SetParent(car->playerHolder.Get(), true);
    if (car->anim) car->anim->Play("Wheel");
    SceneObject* vehicle = c.vehicleCar.Get();
    if (!vehicle || !car->endDestination) {
        Vantor::LogError("CAR command without vehicleCar or endDestination; the car does not drive");
        return;
    }
    // The drive takes 15 s, in which the car may be destroyed, so StopCar is reached through a
    // reference.
    Ref<VehicleCar> carRef(car);
    Tweens::Move(&vehicle->GetTransform(), car->endDestination->GetTransform().Position(), CAR_RIDE_SECONDS)
        .SetEase(Ease::InOutCubic)
        .OnComplete([carRef] {
            if (VehicleCar* v = carRef.Get()) v->StopCar();
        });
}

void SlideTimeScale(float seconds, float target) {
    // Only raises the event; the change of time scale is up to its listeners, and without a
    // CallbackManager nothing happens.
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnTimeScaleSlide.Raise(seconds, target);
}

// One command kind's effect. Returns false when the rest of the list must not run.
using Handler = bool (*)(Commander& zone, Player* p, const Command& c);

bool DoNone(Commander&, Player* p, const Command&) {
    SetParam(p, "IsIdle", true);
    return true;
}
// Faces the character along +x and clears its listed parameters, which also ends an idle or slide
// pose set by an earlier command.
bool DoRun(Commander&, Player* p, const Command&) {
    p->GetTransform().SetEulerAngles(RUNNING_EULER);
    ResetAllParameters(p);
    return true;
}
bool DoJump(Commander&, Player* p, const Command& c) {
    // Tested before the dust is switched off, so a jump without a marker leaves the character as
    // it was and the list goes on.
    if (!c.destination) {
        Vantor::LogWarning("Destination is NULL");
        return true;
    }
    p->ParticleSet(false);
    LeapWithLanding(p, c, Vec3(0));
    // This burst marks the take-off; the offset passed to LeapWithLanding gives a second one on
    // landing.
    Slam(p, Vec3(0));
    return true;
}
bool DoPlayAnim(Commander&, Player* p, const Command& c) {
    if (p->animator) p->animator->Play(c.strValue);
    return true;
}
// A flip that reloads on the way: the weapon is refilled and "IsReload" pulses while the leap is
// in the air. The aim target is dropped only once the leap has really started.
bool DoFrontflip(Commander&, Player* p, const Command& c) {
    p->ParticleSet(false);
    HandWeight(p, 0);
    if (p->weapons) p->weapons->Reload();
    SetParam(p, "IsReload", true);
    // No dust from the timer here: it fires after 0.1 s, usually in mid-air, and LandAndRun turns
    // the dust on at the landing.
    ClearIsReloadLater(p, false);
    if (!LeapWithLanding(p, c, Vec3(0, 1, 0))) return true;
    Slam(p, Vec3(0, 1, 0));
    p->SetAimTarget(nullptr);
    return true;
}
bool DoBackflip(Commander&, Player* p, const Command& c) {
    p->ParticleSet(false);
    HandWeight(p, 0);
    ClearIsReloadLater(p, false);
    // The empty offset means no slam on landing, and none is played at take-off either.
    if (!LeapWithLanding(p, c, std::nullopt)) return true;
    p->SetAimTarget(nullptr);
    return true;
}
// Serves all five aim kinds; the kind gives the up-down angle and fValue the sideways one. The
// hand layer gets full weight here, which the flips and the zone's exit take back to 0.
bool DoAim(Commander& zone, Player* p, const Command& c) {
    if (MetaTarget* mt = zone.metaTarget.Get()) mt->StartAnim();
    HandWeight(p, 1);
    p->SetAimDegree(AimDegree(c.anim), c.fValue);
    // The aim follows the player's own direction object; without one the target is cleared.
    p->SetAimTarget(p->direction ? &p->direction->GetTransform() : nullptr);
    return true;
}
// Neither the parameter nor the dust is put back here. A later RUN clears the parameter if it is
// among characterParams, and a landing or RELOAD brings the dust back.
bool DoSlideFront(Commander&, Player* p, const Command& c) {
    p->ParticleSet(false);
    SetParam(p, c.strValue, true);
    return true;
}
// SLIDE_BACK and the bottom slides are kinds content may name; they do nothing.
bool DoNothing(Commander&, Player*, const Command&) { return true; }
bool DoOpenAim(Commander& zone, Player*, const Command&) {
    if (MetaTarget* mt = zone.metaTarget.Get()) mt->StartAnim();
    return true;
}
bool DoCloseAim(Commander& zone, Player* p, const Command&) {
    if (MetaTarget* mt = zone.metaTarget.Get()) mt->StopAnim();
    p->SetAimTarget(nullptr);
    return true;
}
// The one handler that can stop the list: a command without a destination returns false, while a
// destination that has no Enemy is logged and skipped.
bool DoEnemyShoot(Commander&, Player*, const Command& c) {
    if (!c.destination) {
        Vantor::LogError("enemy is null");
        return false;
    }
    Enemy* e = c.destination->GetComponent<Enemy>();
    if (!e) {
        Vantor::LogError("ENEMY_SHOOT destination " + c.destination->Path() + " has no Enemy");
        return true;
    }
    // The flag keeps an enemy from being told to fire again; OnTriggerExit clears it on a boss
    // route.
    if (!e->wasBeingShot) e->ShootNoMiss();
    return true;
}
bool DoReload(Commander&, Player* p, const Command&) {
    HandWeight(p, 1);
    if (p->weapons) p->weapons->Reload();
    SetParam(p, "IsReload", true);
    // Nothing lands after a plain reload, so the timer itself turns the dust on along with ending
    // the pulse.
    ClearIsReloadLater(p, true);
    return true;
}
bool DoStartGame(Commander&, Player*, const Command&) {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnStartZone.Raise();
    return true;
}
bool DoFinishGame(Commander&, Player*, const Command&) {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnFinishZone.Raise();
    return true;
}
bool DoRunflip(Commander&, Player* p, const Command&) {
    // Has an effect only once a BOSS command has set isBoss, so that command must come first.
    if (p->isBoss) p->GetTransform().SetEulerAngles(MIRRORED_RUNNING_EULER);
    return true;
}
// Opens the boss-route rules: RUNFLIP turns the character, zones with isWantFlip toggle its
// direction, and leaving a zone lets its enemies fire again.
bool DoBoss(Commander&, Player* p, const Command&) {
    p->isBoss = true;
    return true;
}
bool DoCar(Commander&, Player* p, const Command& c) {
    p->ParticleSet(false);
    if (!c.destination) {
        Vantor::LogError("Destination is Null");
        return true;
    }
    // The whole command is copied into the callback, since RideCar reads its car fields after the
    // list it came from is gone.
    Leap(p, c, [c](Player* q) { RideCar(q, c); });
    p->SetAimTarget(nullptr);
    return true;
}
bool DoSetObject(Commander&, Player*, const Command& c) {
    if (!c.setObject) {
        Vantor::LogError("Object is Null");
        return true;
    }
    // Both object kinds share this handler, so the kind itself decides between showing and hiding.
    c.setObject->SetActive(c.anim == ANIM_COMMAND::SETOBJECT_TRUE);
    return true;
}

// In ANIM_COMMAND order.
constexpr std::array<Handler, 26> kHandlers = {
    DoNone,      DoRun,        DoJump,    DoPlayAnim, DoFrontflip, DoBackflip,  DoAim,       DoAim,        DoAim,
    DoAim,       DoSlideFront, DoNothing, DoNothing,  DoNothing,   DoOpenAim,   DoCloseAim,  DoEnemyShoot, DoReload,
    DoStartGame, DoFinishGame, DoRunflip, DoBoss,     DoCar,       DoSetObject, DoSetObject, DoAim,
};
// This compares lengths and not order. Entry n runs for enum value n, so AIM_45, value 25, takes
// the last DoAim; a kind inserted in the enum needs its handler at the same position.
static_assert(kHandlers.size() == platform::EnumNames<ANIM_COMMAND>::names.size(), "one handler per command kind");

}  // namespace

void Commander::OnTriggerEnter(Collider& other) {
    if (!other.GetSceneObject().CompareTag("Player")) return;
    // Comes before any check of direction or of the list, so the player slows down even in a zone
    // whose commands do not run.
    SlideTimeScale(interpolateEnter, timeSlowDown);
    DoCommandEnter(&other);
}

// With a meta target, its animation stops, the player lets go of it and the dust goes off. Without
// one, only the upper body's pose is reset.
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
    if (!commands) return;
    Player* p = Character();
    if (!p) return;

    // Once the boss is dead the zone's own commands are skipped. The player is turned back to +x,
    // its parameters, aim and hand layer are cleared, time slides back to 1 and the celebration
    // starts.
    if (p->isBossKilled) {
        p->isFlip = false;
        p->GetTransform().SetEulerAngles(RUNNING_EULER);
        ResetAllParameters(p);
        SlideTimeScale(interpolateEnter, 1);
        EndAim();
        DoCommandExit(other);
        HandWeight(p, 0);
        p->CelebrationBoss();
        return;
    }
    // The toggle comes before the comparison, so a zone can turn the player to its own direction
    // and then run. With isFlip and isWantFlip both set, a boss-route player at false becomes true
    // and matches; one already at true becomes false and the commands are skipped.
    if (isWantFlip && p->isBoss) p->isFlip = !p->isFlip;
    if (p->isFlip != isFlip) return;

    // Copied: a command may destroy or reshape what the list refers to.
    const std::vector<Command> list = *commands;
    for (const Command& c : list) {
        const auto kind = static_cast<size_t>(c.anim);
        // Skips a stored number outside the enum; a negative one, cast to size_t, is caught as
        // well.
        if (kind >= kHandlers.size()) continue;
        if (!kHandlers[kind](*this, p, c)) return;
        // A command may have replaced or destroyed the character (a finish, a celebration).
        p = Character();
        if (!p) return;
    }
}

// Sets both aim angles to 0 if the list holds a kind that IsAimKind accepts. Repeats do no harm,
// as each one sets the same values.
void Commander::DoCommandExit(Collider* /*other*/) {
    Player* p = Character();
    if (!p) return;
    if (!commands) return;
    for (const Command& c : *commands)
        if (IsAimKind(c.anim)) p->SetAimDegree(0, 0);
}

void Commander::OnTriggerExit(Collider& other) {
    Player* p = Character();
    if (!p) return;
    const bool isPlayer = other.GetSceneObject().CompareTag("Player");
    // Done before the executeOnExit check, so it applies to zones that undo nothing else.
    // DoEnemyShoot passes over an enemy whose wasBeingShot is set, and clearing it lets the next
    // entry make it fire.
    if (p->isBoss && p->isFlip == isFlip && isPlayer) {
        for (const Command& c : commands ? *commands : std::vector<Command>{}) {
            if (c.anim != ANIM_COMMAND::ENEMY_SHOOT) continue;
            if (!c.destination) {
                Vantor::LogError("enemy is null");
                return;
            }
            if (Enemy* e = c.destination->GetComponent<Enemy>()) e->wasBeingShot = false;
        }
    }
    if (!executeOnExit) return;
    // The same direction test as on entry, so a zone meant for the other direction leaves the
    // player's aim and time scale alone.
    if (p->isFlip != isFlip || !isPlayer) return;
    SlideTimeScale(interpolateEnter, 1);
    EndAim();
    DoCommandExit(&other);
    HandWeight(p, 0);
    // Covers a boss killed while the player was inside the zone, after the entry check had already
    // passed.
    if (p->isBossKilled) p->CelebrationBoss();
}
