/*
 * Carries a shot from launch to impact. The shooter clones the projectile, aims it and calls
 * Launch; Start then sets the lifetime running and shows the effects, and Update holds the flight
 * in its plane. Trigger contacts are sorted by the shooter's side and the other object's tag into
 * enemy, player and environment hits, while solid contacts with enemies have their own handler.
 * Damage is not applied here: the hub is told of the hit, and Enemy::GetHit reads damage and
 * onHead from the projectile.
 */
#include "combat/Bullet.h"

#include "combat/Enemy.h"
#include "combat/MetaTarget.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "core/CallbackManager.h"
#include "platform/loop/Task.h"
#include "platform/loop/Time.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace {

void Vibrate(int ms) {
    RunState* run = RunState::Instance();
    if (run && run->vib) run->vib->Vib(ms);
}

void Particle(const std::string& name, Vec3 pos, Quat rot, float seconds) {
    if (ResourceManager* rm = ResourceManager::Instance()) rm->StartParticle(name, pos, rot, seconds);
}

Task DestroyAfter(SceneObject* self, float seconds) {
    co_await WaitForSeconds(seconds);
    Destroy(self);
}

}  // namespace

void Bullet::Fields(FieldSink& f) {
    f("rb", &Bullet::rb);
    f("mr", &Bullet::mr);
    f("velocity", &Bullet::velocity);
    f("damage", &Bullet::damage);
    f("fromPlayer", &Bullet::fromPlayer);
    f("isRegistered", &Bullet::isRegistered);
    f("onHead", &Bullet::onHead);
    f("isRotating", &Bullet::isRotating);
    f("rotatingSpeed", &Bullet::rotatingSpeed);
    f("launchVFX", &Bullet::launchVFX);
    f("trailVFX", &Bullet::trailVFX);
}

void Bullet::Start() {
    if (!rb) rb = Ref<RigidBody>(GetComponent<RigidBody>());
    if (!mr) mr = Ref<MeshRenderer>(GetSceneObject().GetComponentInChildren<MeshRenderer>());
    StartTask(DestroyAfter(&GetSceneObject(), LIFETIME_SECONDS));
    // The shooter has placed and aimed the projectile by now, before it first moves: the
    // flash sits at the muzzle and the streak starts there. Both only draw.
    if (ResourceManager* rm = ResourceManager::Instance()) {
        const Transform& t = GetTransform();
        if (!launchVFX.empty()) rm->SpawnEffect(launchVFX, t.Position(), t.Rotation(), LAUNCH_VFX_SECONDS);
        if (!trailVFX.empty()) rm->SpawnEffect(trailVFX, t.Position(), t.Rotation(), 0, &GetTransform());
    }
}

void Bullet::Launch() {
    // The shooter launches right after cloning, before Start has looked the body up.
    if (!rb) rb = Ref<RigidBody>(GetComponent<RigidBody>());
    // With velocity 50 the impulse is 25, so a body of mass 1 leaves at 25 units per second.
    // LeadOnNeck in Enemy.cpp works out the shot's speed by the same formula; change both
    // together.
    if (RigidBody* body = rb.Get()) body->AddForce(GetTransform().Forward() * (velocity / 2), ForceMode::Impulse);
}

void Bullet::Update() {
    // Spins about its own forward axis (local z) whatever its heading; the world forward
    // vector read as local Euler angles would tumble it about another axis once it flies
    // anywhere but +z.
    if (isRotating) GetTransform().Rotate(Vec3(0, 0, rotatingSpeed), false);
    if (RigidBody* body = rb.Get()) {
        Vec3 v = body->Velocity();
        // Only the z part is dropped, so x and y keep what physics gave them; a shot already in
        // the plane is not written to.
        if (v.z != 0) {
            v.z = 0;
            body->SetVelocity(v);
        }
    }
}

void Bullet::OnTriggerEnter(Collider& other) {
    // A round stopped by the ground or a wall lies there unseen until its lifetime ends; the
    // runner or an enemy passing through it must not die of it.
    if (spent) return;
    // A hit on a boss clears isRegistered on the rounds in the run's bulletHolder, so those pass
    // through enemies from then on. They still stop at the environment, which is tested apart from
    // the shooter's side.
    if (fromPlayer) {
        if (other.GetSceneObject().CompareTag("Enemy") && isRegistered) HitEnemy(other);
    } else if (other.GetSceneObject().CompareTag("Player")) {
        HitPlayer(other);
    }
    if (other.GetSceneObject().CompareTag("Environment")) HitEnvironment(other);
}

void Bullet::HitEnemy(Collider& other) {
    Enemy* enemy = other.GetSceneObject().GetComponent<Enemy>();
    if (enemy && enemy->HP() > 0) {
        Vibrate(100);
        Particle("Hit_Exp", GetTransform().Position(), Quat(1, 0, 0, 0), 1);
        // A capsule collider stands for the head. The flag must be set before the hub call, since
        // GetHit doubles the damage by it: damage 1 takes 2 HP.
        if (dynamic_cast<CapsuleCollider*>(&other)) onHead = true;
        if (CallbackManager* hub = CallbackManager::Instance()) hub->EnemyHit(enemy, this);
        // Comes after the hub call, so any speed the bones were given during it is cleared as
        // well.
        for (auto& body : enemy->rb)
            if (RigidBody* b = body.Get()) b->SetVelocity(Vec3(0.0f));
    }
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    // Outside the health test: in a boss fight, contact with an enemy already dead also drops the
    // aim target and stops the shooting.
    if (p && p->isBoss) {
        p->SetMetaTarget(nullptr);
        p->canShoot = false;
    }
}

void Bullet::HitPlayer(Collider& other) {
    Player* p = other.GetSceneObject().GetComponent<Player>();
    if (!p) return;
    p->SetRagdoll(true);
    if (MetaTarget* target = p->MetaTarget()) target->StopAnim();
    Vibrate(200);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::GETSHOOT);
    if (CallbackManager* hub = CallbackManager::Instance()) hub->PlayerHit(p, this);
    if (RigidBody* body = p->rb.Get()) body->SetMass(1);
    // Slow motion. The scale is set first because the next line reads it back: a 0.02 s step
    // becomes 0.012 s, which keeps the number of physics steps per real second unchanged.
    Time::SetTimeScale(0.6f);
    Time::SetFixedDeltaTime(Time::PHYSICS_STEP_SECONDS * Time::TimeScale());
    for (auto& part : p->rbChild)
        if (RigidBody* b = part.Get()) b->SetVelocity(Vec3(0.0f));
}

void Bullet::HitEnvironment(Collider& other) {
    Collider* first = other.GetSceneObject().GetComponent<Collider>();
    if (!first) first = &other;
    const Vec3 point = first->ClosestPointOnBounds(GetTransform().Position());
    Quat q = GetTransform().Rotation();
    q.x += 180;
    Particle("Bullet_Impact", point - Vec3(1.5f, 0, 0), glm::normalize(q), 5);
    // The object itself stays until DestroyAfter removes it; hiding the mesh, stopping the body
    // and setting spent take it out of play, as both contact handlers return early on spent.
    if (MeshRenderer* mesh = mr.Get()) mesh->SetEnabled(false);
    if (RigidBody* body = rb.Get()) body->SetVelocity(Vec3(0.0f));
    spent = true;
}

void Bullet::OnCollisionEnter(const Collision& collision) {
    if (spent || !collision.collider) return;
    SceneObject& o = collision.collider->GetSceneObject();
    if (!o.CompareTag("Enemy")) return;
    Enemy* enemy = o.GetComponent<Enemy>();
    if (!enemy || enemy->HP() <= 0) return;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->EnemyHit(enemy, this);
    // Here the bones are driven down at 25 units per second, where a trigger hit stops them.
    for (auto& body : enemy->rb)
        if (RigidBody* b = body.Get()) b->SetVelocity(Vec3(0, -25, 0));
}
