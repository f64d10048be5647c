#include "combat/Enemy.h"

#include <algorithm>
#include <cmath>

#include "combat/Bullet.h"
#include "combat/LookAt.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

using namespace platform;

void Enemy::Fields(FieldSink& f) {
    f("gem", &Enemy::gem);
    f("_baseHP", &Enemy::baseHP_);
    f("isBoss", &Enemy::isBoss);
    f("healthBar", &Enemy::healthBar);
    f("firepoint", &Enemy::firepoint);
    f("lookAt", &Enemy::lookAt);
    f("distanceTrigger", &Enemy::distanceTrigger);
    f("isPassed", &Enemy::isPassed);
    f("bullet", &Enemy::bullet);
    f("animator", &Enemy::animator);
    f("shootNoMiss", &Enemy::shootNoMiss);
    f("wasBeingShot", &Enemy::wasBeingShot);
    f("rb", &Enemy::rb);
}

void Enemy::Start() {
    // The hit volumes stay where the enemy stood (a later blast still reaches a dead enemy);
    // the falling bones must not be pushed out of them.
    Physics::IgnoreLayerCollision(Layers::ENEMY, Layers::RAGDOLL);
    // Start overwrites HP_, so a value given through SetHP before it runs is lost.
    HP_ = BaseHP();
    if (healthBar) SetHealthFill(1);
    animator = Ref<Animator>(GetComponent<Animator>());
    lookAt = Ref<LookAt>(GetComponent<LookAt>());
    // Whatever the rb field held is replaced by the bodies found under this object, and Fall
    // releases exactly this list.
    rb.clear();
    for (RigidBody* b : GetSceneObject().GetComponentsInChildren<RigidBody>(true)) rb.emplace_back(b);
}

void Enemy::SetHealthFill(float fill) {
    healthFill = fill;
    if (Transform* bar = healthBar.Get()) {
        Vec3 s = bar->LocalScale();
        s.x = std::max(0.0f, fill);
        bar->SetLocalScale(s);
    }
}

void Enemy::FixedUpdate() {
    // Once passed, the head keeps its last target, because this return also skips the Reset below.
    if (isPassed) return;
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p) return;
    LookAt* look = lookAt.Get();
    if (!look) return;
    const float d = glm::distance(GetTransform().Position(), p->GetTransform().Position());
    SceneObject* neck = p->neck.Get();
    if (d <= distanceTrigger && neck)
        look->lookTarget = Ref<Transform>(&neck->GetTransform());
    else
        look->lookTarget.Reset();
}

void Enemy::GetHit(Bullet* bullet, Enemy* enemy) {
    if (!bullet) return;
    if (!enemy) enemy = this;
    // Read before the subtraction, since afterwards a killing hit and a hit on a corpse both show
    // HP_ <= 0.
    const bool wasAlive = HP_ > 0;
    wasBeingShot = true;
    // With damage 1, a body hit takes 1 and a head hit takes 2.
    const int damage = bullet->onHead ? bullet->damage * 2 : bullet->damage;
    HP_ -= static_cast<float>(damage);
    RunState* run = RunState::Instance();
    CallbackManager* hub = CallbackManager::Instance();
    if (enemy->isBoss) {
        if (Animator* a = animator.Get()) a->Play("HIT");
        // A boss with BaseHP 10 and 7 left gets 0.7. A base of 0 gives an empty bar instead of a
        // division by zero.
        SetHealthFill(BaseHP() != 0 ? HP_ / BaseHP() : 0.0f);
        if (run)
            for (auto& b : run->bulletHolder)
                if (Bullet* flying = b.Get()) flying->isRegistered = false;
    }
    if (hub) hub->OnHitEffect.Raise(bullet->onHead);
    // A hit on an enemy that was already dead never counts a second kill.
    if (HP_ <= 0 && wasAlive && run && run->isPlaying) {
        Fall();
        KillFeedback();
        if (hub) hub->EnemyKilled(this);
        if (isBoss)
            if (Player* p = run->player.Get()) p->isBossKilled = true;
    }
}

void Enemy::LateUpdate() {
    Transform* fill = healthBar.Get();
    const Camera* cam = fill ? Camera::Main() : nullptr;
    if (!cam) return;
    // The whole bar turns (its back beside the fill), not just the fill.
    Transform* bar = fill;
    // Climbs from the fill to the ancestor that is a direct child of the enemy. For enemy > bar >
    // fill it ends on bar; if the fill does not hang under this enemy, the fill itself turns.
    for (Transform* t = fill; t && t != &GetTransform(); t = t->Parent())
        if (t->Parent() == &GetTransform()) bar = t;
    // Copying the camera's rotation keeps the bar parallel to the screen, wherever the boss stands
    // in view.
    bar->SetRotation(cam->GetTransform().Rotation());
}

void Enemy::KillFeedback() {
    // The gems burst out of the body and the view jolts; neither touches physics or time.
    if (ResourceManager* rm = ResourceManager::Instance())
        rm->StartParticle(GEM_POP_VFX, GetTransform().Position() + Vec3(0, 1.2f, 0), math::Euler(Vec3(-90, 0, 0)),
                          1.5f);
    if (RenderSystem* rs = RenderSystem::Current()) rs->ShakeCamera(isBoss ? 0.35f : 0.18f, isBoss ? 0.6f : 0.3f);
}

namespace {
// Where to aim so that the shot meets the neck of a running character: a runner coming
// towards the gun would otherwise run in under a shot aimed at where its neck was. Without a
// run (a scripted move, the car, standing) the neck itself.
Vec3 LeadOnNeck(const Player& p, const Vec3& neck, const Vec3& from, const Bullet& b) {
    RunState* run = RunState::Instance();
    const RigidBody* body = b.rb ? b.rb.Get() : b.GetComponent<RigidBody>();
    if (!run || !run->isPlaying || p.STATE() != CHARACTER_STATE::RUNNING || !body || body->Mass() <= 0) return neck;
    // The run in metres per second of game time: one step per physics step of 0.02 s, both
    // scaled alike. The shot's speed: its launch impulse over its mass.
    Vec3 v = p.GetTransform().Forward() * (Player::RUN_STEP / 0.02f);
    v.z = 0;
    const float speed = b.velocity / 2 / body->Mass();
    const Vec3 r = Vec3(neck.x, neck.y, from.z) - from;
    // |r + v t| = speed t: the smallest positive t.
    const float a = glm::dot(v, v) - speed * speed, bb = 2 * glm::dot(r, v), c = glm::dot(r, r);
    float t = -1;
    if (std::abs(a) < 1e-6f) {
        if (std::abs(bb) > 1e-6f) t = -c / bb;
    } else {
        const float disc = bb * bb - 4 * a * c;
        if (disc >= 0) {
            const float q = std::sqrt(disc), t1 = (-bb - q) / (2 * a), t2 = (-bb + q) / (2 * a);
            t = std::min(t1, t2) > 0 ? std::min(t1, t2) : std::max(t1, t2);
        }
    }
    return t > 0 ? neck + v * t : neck;
}
}  // namespace

void Enemy::ShootNoMiss() {
    if (IsDead() || (shootNoMiss && !isBoss)) return;
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    SceneObject* neck = p ? p->neck.Get() : nullptr;
    if (!p || !neck) {
        Vantor::LogWarning(GetSceneObject().Name() + ": no character neck to shoot at");
        return;
    }
    if (!bullet || !bullet->Root()) {
        Vantor::LogError(GetSceneObject().Path() + ": enemy has no bullet template; shot skipped");
        return;
    }
    if (LookAt* look = lookAt.Get()) look->lookTarget = Ref<Transform>(&neck->GetTransform());
    SceneObject* shot = GetSceneObject().GetScene()->Instantiate(*bullet);
    Bullet* b = shot ? shot->GetComponent<Bullet>() : nullptr;
    if (!b) {
        Vantor::LogError(GetSceneObject().Path() + ": enemy bullet template has no Bullet; shot skipped");
        if (shot) Destroy(shot);
        return;
    }
    const Vec3 neckPos = neck->GetTransform().Position();
    const Vec3 from = firepoint ? firepoint->Position() : GetTransform().Position();
    Transform& t = shot->GetTransform();
    t.SetPosition(Vec3(from.x, from.y, neckPos.z));
    const Vec3 at = p->GetTransform().Position();
    Animator* pa = p->animator.Get();
    if (pa && pa->GetBool("IsSlide_Front"))
        t.LookAt(Vec3(at.x + (p->isFlip ? -4.0f : 4.0f), at.y, at.z));
    else
        t.LookAt(LeadOnNeck(*p, neckPos, t.Position(), *b));
    b->Launch();
    shootNoMiss = true;
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnEnemyFired.Raise(this, b);
}

void Enemy::Fall() {
    // Both a bullet kill and an explosion can call this, and the guard lets only the first one
    // release the bones.
    if (fallen_) return;
    fallen_ = true;
    // The animator goes off before the bodies are freed, so it no longer poses the bones that
    // physics is about to move.
    if (Animator* a = animator.Get()) a->SetEnabled(false);
    for (const Ref<RigidBody>& ref : rb) {
        RigidBody* bone = ref.Get();
        if (!bone) continue;
        bone->SetIsKinematic(false);
        bone->SetUseGravity(true);
        // Only colliders on the bone's own object become solid here; the hit volumes kept
        // elsewhere are untouched.
        for (Collider* c : bone->GetSceneObject().GetComponents<Collider>()) {
            c->SetIsTrigger(false);
            c->SetEnabled(true);
        }
    }
}
