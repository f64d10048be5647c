#include "combat/Explosion.h"

#include <set>
#include <vector>

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

void Explosion::Fields(FieldSink& f) {
    f("idleVFX", &Explosion::idleVFX);
    f("SplashVFX", &Explosion::SplashVFX);
    f("fireworkGO", &Explosion::fireworkGO);
    f("radius", &Explosion::radius);
    f("power", &Explosion::power);
}

namespace {
std::vector<Explosion*>& Registry() {
    static std::vector<Explosion*> all;
    return all;
}
}  // namespace

const std::vector<Explosion*>& Explosion::All() { return Registry(); }

void Explosion::Awake() { Registry().push_back(this); }

void Explosion::OnDestroy() { std::erase(Registry(), this); }

void Explosion::OnTriggerEnter(Collider& other) {
    SceneObject& projectile = other.GetSceneObject();
    if (!projectile.CompareTag("Bullet")) return;
    Bullet* b = projectile.GetComponent<Bullet>();
    if (!b || !b->fromPlayer) return;

    blown_ = true;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::BIGEXPLOSION);
    if (SceneObject* o = SplashVFX.Get()) {
        // Showing an effect that is already shown plays nothing: a later blast replays it.
        if (o->ActiveSelf())
            for (ParticleSystem* ps : o->GetComponentsInChildren<ParticleSystem>()) ps->Restart(false);
        else
            o->SetActive(true);
    }
    if (SceneObject* o = idleVFX.Get()) o->SetActive(false);
    if (SceneObject* o = fireworkGO.Get()) o->SetActive(false);

    const Vec3 center = GetTransform().Position();
    // An object with several colliders (an enemy's head and body) is one target per blast.
    std::set<const SceneObject*> done;
    int enemies = 0;
    for (Collider* c : Physics::OverlapSphere(center, radius)) {
        SceneObject& o = c->GetSceneObject();
        if (!done.insert(&o).second) continue;
        Animator* anim = o.GetComponent<Animator>();
        if (anim && o.CompareTag("Player")) return;
        Enemy* e = o.GetComponent<Enemy>();
        if (e) {
            ++enemies;
            // Only a living enemy pays: a body already down pays nothing when a later round
            // sets the barrel off again (else every round would pay the same corpses).
            const bool wasAlive = !e->IsDead();
            e->SetHP(e->HP() - BLAST_DAMAGE);
            if (wasAlive)
                if (CallbackManager* hub = CallbackManager::Instance()) hub->OnEnemyBlasted.Raise(e);
        }
        if (anim) anim->SetEnabled(false);
        if (e) {
            // The figure goes limp and its bones are thrown: the blast is one push, so it reads
            // the same whatever the bones weigh.
            e->Fall();
            for (const Ref<RigidBody>& bone : e->rb)
                if (RigidBody* b = bone.Get())
                    b->AddExplosionForce(power * BONE_THROW_SECONDS, center, radius, UPWARDS_MODIFIER,
                                         ForceMode::VelocityChange);
        }
        if (RigidBody* body = o.GetComponent<RigidBody>()) {
            body->AddExplosionForce(power, center, radius, UPWARDS_MODIFIER);
            body->SetMass(100);
        }
    }
    Vantor::Log(GetSceneObject().Path() + ": blast at x " + std::to_string(center.x) + " reaches " +
                std::to_string(enemies) + " enemies");
    Destroy(&projectile);
}
