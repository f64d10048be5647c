/*
 * Runs the playable character: it moves along the ground, carries weapons, turns taps into shots,
 * aims, falls as a ragdoll and stands up again for another run. Start collects the bones, weapon
 * sockets and rest pose that EquipWeapon, SetRagdoll and StandForNewRun depend on, so it comes
 * before them. StartGame sets the running state that Walk needs, while CanShoot opens the gate
 * that Update checks before a tap reaches Shoot. EquipWeapon creates the aim target that both the
 * laser and the shots use. StandIdle closes that gate again and is shared by the idle, celebration
 * and new-run paths.
 */
#include "combat/Player.h"

#include "core/WaitThenRun.h"

#include <cctype>
#include <cmath>

#include "combat/Bullet.h"
#include "combat/LaserAim.h"
#include "combat/LookAt.h"
#include "combat/MetaTarget.h"
#include "combat/RunState.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/EventSystem.h"

using namespace platform;

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII text.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void Player::Fields(FieldSink& f) {
    f("animator", &Player::animator);
    f("isFlip", &Player::isFlip);
    f("isBoss", &Player::isBoss);
    f("isBossKilled", &Player::isBossKilled);
    f("upperBody", &Player::upperBody);
    f("rb", &Player::rb);
    f("laserAim", &Player::laserAim);
    f("characterParams", &Player::characterParams);
    f("neck", &Player::neck);
    f("aimTarget", &Player::aimTarget);
    f("aimTargetPrefab", &Player::aimTargetPrefab);
    f("direction", &Player::direction);
    f("lookAt", &Player::lookAt);
    f("rbChild", &Player::rbChild);
    f("weapons", &Player::weapons);
    f("bullet", &Player::bullet);
    f("dustRunning", &Player::dustRunning);
    f("ragdollParts", &Player::ragdollParts);
    f("rotSmoothing", &Player::rotSmoothing);
}

void Player::Start() {
    ParticleSet(false);

    if (ragdollParts.empty()) {
        for (RigidBody* body : GetSceneObject().GetComponentsInChildren<RigidBody>(true)) {
            // A prefix test: only bodies whose object name begins with "mix" become ragdoll parts,
            // so the other bodies under the character stay out of the ragdoll.
            if (body->GetSceneObject().Name().rfind("mix", 0) != 0) continue;
            RagdollPart part;
            part.SetPart(body);
            ragdollParts.push_back(part);
        }
    }
    // Comes after the parts are gathered, since it switches each listed part off.
    SetRagdoll(false);

    if (weaponPlacements.empty()) {
        const auto transforms = GetSceneObject().GetComponentsInChildren<Transform>(true);
        const auto& names = EnumNames<Weapon::PLACEMENT>::names;
        // Entry 0 of the enum gets no socket. Object names are upper-cased before the comparison,
        // so case in the content does not matter, and the first match in the hierarchy wins. A
        // placement with no match is left out of the map, and EquipWeapon then skips pieces meant
        // for it.
        for (size_t i = 1; i < names.size(); ++i) {
            for (Transform* t : transforms) {
                if (Upper(t->GetSceneObject().Name()) != names[i]) continue;
                weaponPlacements[static_cast<Weapon::PLACEMENT>(i)] = Ref<Transform>(t);
                break;
            }
        }
    }

    // Raised once the sockets are listed, so a listener that calls EquipWeapon finds them.
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnPlayerStarted.Raise(this);

    // The local pose of everything below the root, for StandForNewRun to put back. The root is
    // left out, so a new run does not move the character to where it first stood.
    restPose_.clear();
    for (Transform* t : GetSceneObject().GetComponentsInChildren<Transform>(true))
        if (t != &GetTransform()) restPose_.push_back({Ref<Transform>(t), t->LocalPosition(), t->LocalRotation()});

    rb = Ref<RigidBody>(GetComponent<RigidBody>());
    if (RigidBody* own = rb.Get()) rootMass_ = own->Mass();
    rbChild.clear();
    for (RigidBody* body : GetSceneObject().GetComponentsInChildren<RigidBody>(true)) rbChild.emplace_back(body);
    // Walk sets the height itself while running; SetIdle and CelebrationBoss turn gravity back on.
    if (RigidBody* own = rb.Get()) own->SetUseGravity(false);
}

void Player::Update() {
    // Physics runs 50 steps per real second whatever the time scale.
    Time::SetFixedDeltaTime(Time::PHYSICS_STEP_SECONDS * Time::TimeScale());

    RunState* run = RunState::Instance();
    // canShoot is separate from isPlaying: the run can be on while taps are still ignored, until
    // CanShoot is called.
    if (!run || !run->isPlaying || !canShoot) return;
    if (!Input::GetMouseButtonDown(0)) return;
    // Input y counts from the bottom: the top fifth of the screen never fires.
    if (Input::MousePosition().y >= 0.8f * static_cast<float>(Screen::Height())) return;
    Shoot();
}

void Player::FixedUpdate() { Walk(); }

// Moves the character one physics step forward, then tilts it to the surface below and the one
// ahead. Does nothing unless the run is playing and the state is RUNNING.
void Player::Walk() {
    RunState* run = RunState::Instance();
    if (!run || !run->isPlaying || state != CHARACTER_STATE::RUNNING) return;
    // Asked for on every step, which is harmless because ParticleSet leaves a playing system
    // alone.
    if (Player* current = run->player.Get()) current->ParticleSet(true);

    Transform& t = GetTransform();
    // The step count per real second stays the same in slow motion, so the distance of each step
    // has to shrink with the time scale.
    const Vec3 step = t.Forward() * RUN_STEP * Time::TimeScale();
    Vec3 pos = t.Position();
    // Only x and y advance. z is kept, so the character stays in its lane even when its heading is
    // slightly off.
    pos.x += step.x;
    pos.y += step.y;
    t.SetPosition(pos);

    AlignToGround(Vec3(0, -1, 0));
    // Forward is read again here because the first alignment may have changed the pitch.
    AlignToGround(t.Forward());
}

void Player::AlignToGround(const Vec3& rayDirection) {
    Transform& t = GetTransform();
    RaycastHit hit;
    if (!Physics::Raycast(t.Position(), rayDirection, hit, GROUND_RAY_LENGTH, Layers::ALL) || !hit.collider) return;
    // Blends towards the rotation of the object that was hit, not towards the surface normal, so
    // sloped ground must be a rotated object to tilt the character.
    const Quat blend =
        math::Slerp(t.Rotation(), hit.collider->GetTransform().Rotation(), rotSmoothing * Time::DeltaTime());
    const Vec3 current = t.EulerAngles();
    // Only the pitch is taken from the blend; yaw and roll keep their present values, so the
    // ground cannot turn the character off its heading.
    t.SetEulerAngles(Vec3(math::ToEuler(blend).x, current.y, current.z));
}

void Player::StartGame() {
    upperBody.Save();
    // The first weapon's bullet becomes the template for every shot, whichever piece of the set
    // fires it.
    if (Weapons* set = weapons.Get())
        if (!set->weapons.empty())
            if (Weapon* first = set->weapons[0].Get()) bullet = first->bullet;
    if (!laserAim) laserAim = Ref<LaserAim>(GetSceneObject().GetComponentInChildren<LaserAim>(true));
    if (Animator* anim = animator.Get())
        for (const AnimatorParameter& p : anim->Parameters()) characterParams.push_back(p.name);
    state = CHARACTER_STATE::RUNNING;
    ParticleSet(true);
    if (!lookAt) lookAt = Ref<LookAt>(GetSceneObject().GetComponentInChildren<LookAt>(true));
    // Has to follow the lookAt search above, because SetAimDegree hands its marker to that
    // component.
    SetAimDegree(-20, 0);
}

// The part of standing still that SetIdle and CelebrationBoss share. It sets neither state nor
// gravity, nor does it play a clip; the callers do that afterwards.
void Player::StandIdle() {
    canShoot = false;
    ParticleSet(false);
    SetRagdoll(false);
    if (LaserAim* laser = laserAim.Get()) laser->SetAim(false);

    upperBody.Save();
    if (!lookAt) lookAt = Ref<LookAt>(GetSceneObject().GetComponentInChildren<LookAt>(true));

    GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    SetAimDegree(0, 0);

    if (Animator* anim = animator.Get()) {
        anim->SetBool("IsIdle", true);
        // Clears the move flags so that none is left set alongside IsIdle.
        for (const char* name : {"IsJump", "IsSlide_Front", "IsFrontflip", "IsFallshoot", "IsBackflip", "IsReload"})
            anim->SetBool(name, false);
    }
}

void Player::SetIdle() {
    StandIdle();
    state = CHARACTER_STATE::IDLE;
    if (Animator* anim = animator.Get()) anim->Play("IDLE");
    if (RigidBody* own = rb.Get()) own->SetUseGravity(true);
}

void Player::CelebrationBoss() {
    // Zone exits, landings and entries all ask while isBossKilled stays set for the
    // celebration; only the first one celebrates.
    if (celebrated_) return;
    // Stays set until StandForNewRun clears it, so there is at most one celebration per run.
    celebrated_ = true;
    StandIdle();

    state = CHARACTER_STATE::IDLE;
    if (RigidBody* own = rb.Get()) own->SetUseGravity(true);
    // StandIdle has just snapped the yaw to 90, so this turn starts from there and must come after
    // it.
    Tweens::Rotate(&GetTransform(), Vec3(0, 180, 0), 0.3f);
    if (Animator* anim = animator.Get()) anim->Play("WIN");
    StartTask(CelebrationTask());
}

Task Player::CelebrationTask() {
    co_await WaitForSeconds(2.0f);
    // Cleared before the event, so listeners already see the celebration as finished.
    isBossKilled = false;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnBossCelebrated.Raise();
}

void Player::ParticleSet(bool isActive) {
    // The dust is the second entry of the list; with fewer than two entries there is nothing to
    // switch.
    if (dustRunning.size() < 2) return;
    ParticleSystem* dust = dustRunning[1].Get();
    if (!dust) return;
    if (isActive) {
        // Playing again while it plays would restart the emission every physics step.
        if (!dust->IsPlaying()) dust->Play();
    } else {
        dust->Stop();
    }
}

void Player::WaitAndExecute(std::function<void()> action, float f) { StartTask(WaitThenRun(std::move(action), f)); }

void Player::CanShoot() { canShoot = true; }

// Hangs each piece of the set on its socket, makes sure there is an aim target and then makes the
// set current. A null set changes nothing, so the previous one stays equipped.
void Player::EquipWeapon(Weapons* set) {
    if (!set) return;
    // A set arrives straight from its load, before its first frame would list its pieces.
    if (set->weapons.empty())
        for (Weapon* piece : set->GetSceneObject().GetComponentsInChildren<Weapon>(true))
            set->weapons.emplace_back(piece);
    for (const Ref<Weapon>& ref : set->weapons) {
        Weapon* piece = ref.Get();
        if (!piece) continue;
        auto it = weaponPlacements.find(piece->placement);
        // A piece with no known socket is left where it is and cannot provide the muzzle for the
        // aim target.
        if (it == weaponPlacements.end() || !it->second) continue;
        Transform& pt = piece->GetTransform();
        pt.SetParent(it->second.Get(), true);
        // Zero offset and identity rotation (w comes first) put the piece exactly on its socket,
        // whatever pose it arrived with.
        pt.SetLocalPosition(Vec3(0.0f));
        pt.SetLocalRotation(Quat(1, 0, 0, 0));
        if (!aimTargetPrefab) aimTargetPrefab = Engine::Current()->GetResources().Load<Template>("Prefabs/AimTarget");
        // Created once, under the muzzle of the first piece able to take it, and kept while it
        // exists. The laser reads the gun's direction from this parent, so moving the target
        // elsewhere would turn the aim.
        if (!aimTarget) {
            Transform* muzzle = piece->firePoint.Get();
            if (!aimTargetPrefab) {
                Vantor::LogError("EquipWeapon: no aim-target template \"Prefabs/AimTarget\"");
            } else if (!muzzle) {
                Vantor::LogWarning("EquipWeapon: " + piece->GetSceneObject().Path() + " has no firePoint");
            } else {
                aimTarget = Ref<SceneObject>(Instantiate(aimTargetPrefab, muzzle));
            }
        }
        if (SceneObject* target = aimTarget.Get())
            target->GetTransform().SetLocalPosition(Vec3(0, 0, AIM_TARGET_DISTANCE));
    }
    weapons = Ref<Weapons>(set);
}

// Decides whether a tap may fire and with which weapon; the overload that takes a weapon makes
// none of these checks. Ammo is tested before availability, so an empty set plays its empty sound
// even when no weapon is free.
void Player::Shoot() {
    GameState* gs = GameState::Instance();
    // A missing GameState does not block firing. Taps that land on the interface are dropped.
    if ((gs && !gs->isGameplay) || EventSystem::IsPointerOverGameObject()) return;
    Weapons* set = weapons.Get();
    if (!set) {
        Vantor::LogWarning("Weapons NULL can't shoot");
        return;
    }
    if (set->ammo() <= 0) {
        if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::EMPTYAMMO);
        Vantor::LogWarning("Out of ammo!");
        return;
    }
    Weapon* w = set->GetAvailableWeapon();
    if (!w) {
        Vantor::LogWarning("Not Available Weapon");
        return;
    }
    Shoot(w);
}

// Plays the sound for the weapon type, then creates, aims and launches a bullet. Ammo is taken
// near the end, so an early return for an unknown type, a missing muzzle or an unusable template
// costs none.
void Player::Shoot(Weapon* w) {
    if (!w) return;
    RunState* run = RunState::Instance();
    GameState* gs = GameState::Instance();
    SoundManager* sm = SoundManager::Instance();
    Weapons* set = weapons.Get();
    RunState::Vibrate(50);

    switch (w->type) {
        case Weapon::TYPE::MELEE:
            // A melee swing sends its slash along the sight like any other shot; without it a
            // melee set could never kill and every stage after buying one would be lost.
            if (sm) sm->PlaySFX(SFX::FASTSLASH);
            break;
        case Weapon::TYPE::THROWABLE:
            if (sm) sm->PlaySFX(SFX::TRHOWOBJECT);
            break;
        case Weapon::TYPE::GUN:
            if (sm) sm->PlaySFX(SFX::PISTOL1);
            // The shell appears at the first weapon of the set, whichever piece fired.
            if (gs && gs->useSkin == SKIN::Gun && set && !set->weapons.empty() && set->weapons[0])
                if (ResourceManager* rm = ResourceManager::Instance())
                    rm->StartParticle("Bullet_Shell", set->weapons[0]->GetTransform().Position(), Quat(1, 0, 0, 0),
                                      4.0f);
            break;
        default: Vantor::LogWarning("Invalid WeaponTYPE!"); return;
    }

    Transform* muzzle = w->firePoint.Get();
    if (!bullet || !muzzle) {
        Vantor::LogWarning(std::string("Shoot: ") + (bullet ? "the weapon has no firePoint" : "no bullet template"));
        return;
    }
    SceneObject* clone = Instantiate(bullet);
    Bullet* b = clone ? clone->GetComponent<Bullet>() : nullptr;
    if (!b) {
        Vantor::LogWarning("Shoot: the bullet template has no Bullet");
        // A clone without a Bullet is destroyed, or it would stay in the scene as a stray object.
        if (clone) Destroy(clone);
        return;
    }
    if (run) run->bulletHolder.emplace_back(b);

    Transform& bt = clone->GetTransform();
    const Vec3 start = muzzle->Position();
    bt.SetPosition(start);
    b->fromPlayer = true;

    // Towards the point the laser shows, so the shot follows the red line; without a sight,
    // through the aim target in front of the gun.
    LookAt* look = lookAt.Get();
    SceneObject* target = aimTarget.Get();
    LaserAim* laser = laserAim.Get();
    // Straight ahead of the muzzle is the default. Both replacements below need an aim target,
    // without which the laser would only fall back to its own forward direction.
    Vec3 aim = start + muzzle->Forward() * AIM_TARGET_DISTANCE;
    if (laser && laser->isRendering && target)
        aim = laser->AimPoint();
    else if (look && look->lookTarget && target)
        aim = target->GetTransform().Position();
    // When the aim point is the muzzle itself there is no direction to look in, so the bullet
    // keeps the rotation it was created with.
    if (glm::length(aim - start) > 0) bt.SetRotation(math::LookRotation(aim - start));

    RigidBody* body = b->rb ? b->rb.Get() : clone->GetComponent<RigidBody>();
    // Uses the bullet's forward, so the rotation must be set first. As an impulse it is divided by
    // the mass: a velocity of 60 on a body of mass 2 adds 15 m/s.
    if (body) body->AddForce(bt.Forward() * b->velocity / 2.0f, ForceMode::Impulse);
    // The set's damage replaces whatever the bullet template carries.
    if (set) b->damage = set->damage;

    if (set) {
        // Listeners receive the count from before the shot: firing with 6 left stores 5 and raises
        // OnShot with 6.
        const int before = set->ammo();
        set->Setammo(before - 1);
        if (CallbackManager* hub = CallbackManager::Instance()) hub->OnShot.Raise(before);
    }
    bt.SetParent(nullptr, true);
}

// Places the marker that the head looks at, using degree in the x-y plane and degreeZ for depth.
// The remapped values are exact matches, so 75 becomes 125 when flipped but 74 stays 74. A degree
// of 0 gives -20 when not flipped, a direction of about (0.94, -0.34, 0), and -180 when flipped,
// which is (-1, 0, 0).
void Player::SetAimDegree(float degree, float degreeZ) {
    float a = degree;
    if (isFlip) {
        if (a == 0) a = -180;
        if (a == 75) a = 125;
        if (a == -96.16f) a = -106.16f;
    } else if (a == 0) {
        a = -20;
    }
    const float ar = a * math::DEG2RAD;
    const float zr = degreeZ * math::DEG2RAD;
    const Vec3 d(std::cos(ar), std::sin(ar), std::sin(zr));

    SceneObject* marker = direction.Get();
    if (!marker) return;
    Transform& mt = marker->GetTransform();
    // Ends the previous move, so that two tweens do not pull the marker to different places.
    Tweens::Kill(&mt);
    const Vec3 p = GetTransform().Position();
    // The marker's z is measured from 0, not from the character, unlike x and y.
    Tweens::Move(&mt, Vec3(p.x + 1, p.y + 4, 0) + d * DISTANCE_FROM_NECK, 0.1f);
    if (LookAt* look = lookAt.Get()) look->lookTarget = Ref<Transform>(&mt);
}

// Changes only what the look-at follows; the aimTarget that steers the laser stays the same. The
// next SetAimDegree with a marker replaces it.
void Player::SetAimTarget(Transform* transform) {
    if (LookAt* look = lookAt.Get()) look->lookTarget = Ref<Transform>(transform);
}

// A value opens the aim window and null closes it. Closing takes effect at once, while opening
// switches the laser on only after a short delay.
void Player::SetMetaTarget(::MetaTarget* value) {
    metaTarget = Ref<::MetaTarget>(value);
    if (!value) {
        if (LaserAim* laser = laserAim.Get()) laser->SetAim(false);
        upperBody.Reset();
        if (CallbackManager* hub = CallbackManager::Instance()) hub->OnAimEnded.Raise();
        return;
    }
    RunState* run = RunState::Instance();
    if (!run) return;
    // The delayed action holds a reference instead of a bare this and checks it again when it
    // runs. If the window was closed or a new run began in the meantime, metaTarget is empty and
    // the laser stays off.
    Ref<Player> self(this);
    run->WaitAndExecute(
        [self] {
            Player* p = self.Get();
            if (!p || !p->metaTarget) return;
            if (LaserAim* laser = p->laserAim.Get()) laser->SetAim(true);
        },
        0.05f);
}

void Player::SetRagdoll(bool isActive) {
    for (RagdollPart& part : ragdollParts) part.SetActive(isActive);

    // While the bones fall, the root stands still and its capsule steps aside: the bones start
    // inside it and would otherwise be thrown out of it.
    RigidBody* own = GetComponent<RigidBody>();
    Collider* capsule = GetComponent<Collider>();
    // The root changes only when the ragdoll really switches. Without this guard a second
    // activation would save the kinematic flag that the first one forced on, and the root would
    // stay frozen afterwards.
    if (isActive && !ragdollOn_) {
        ragdollOn_ = true;
        if (own) {
            rootKinematicBeforeRagdoll_ = own->IsKinematic();
            own->SetIsKinematic(true);
        }
        if (capsule) capsule->SetEnabled(false);
    } else if (!isActive && ragdollOn_) {
        ragdollOn_ = false;
        if (own) own->SetIsKinematic(rootKinematicBeforeRagdoll_);
        if (capsule) capsule->SetEnabled(true);
    }
}

// Returns the character to the state Start recorded: ragdoll off, bones in place, motion and
// pending work cleared, then idle. It leaves the root's position to the caller.
void Player::StandForNewRun() {
    SetRagdoll(false);
    Tweens::Kill(&GetTransform());
    for (const RestPose& pose : restPose_) {
        Transform* bone = pose.bone.Get();
        if (!bone) continue;
        // A tween still running on a bone would overwrite the pose restored just below.
        Tweens::Kill(bone);
        bone->SetLocalPosition(pose.localPosition);
        bone->SetLocalRotation(pose.localRotation);
    }
    for (const Ref<RigidBody>& ref : rbChild) {
        RigidBody* body = ref.Get();
        if (!body) continue;
        // Speed left over from a fall would otherwise carry on into the new run.
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    if (RigidBody* own = rb.Get()) own->SetMass(rootMass_);
    // Cleared directly, not through SetMetaTarget, so OnAimEnded is not raised; SetIdle below
    // switches the laser off.
    metaTarget.Reset();
    upperBody.Reset();
    celebrated_ = false;
    // Also drops a celebration still waiting, whose event would otherwise arrive during the new
    // run.
    StopAllTasks();
    // Enabled before SetIdle, which sets the animator's flags and plays its idle state.
    if (Animator* anim = animator.Get()) anim->SetEnabled(true);
    SetIdle();
}
