#include "combat/Explosion.h"

#include <set>

#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "content/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "core/CallbackManager.h"

using namespace platform;

void Explosion::Fields(FieldSink& f) {
    f("idleVFX", &Explosion::idleVFX);
    f("SplashVFX", &Explosion::SplashVFX);
    f("fireworkGO", &Explosion::fireworkGO);
    f("radius", &Explosion::radius);
    f("power", &Explosion::power);
}

void Explosion::OnTriggerEnter(Collider& other) {
    SceneObject& projectile = other.GetSceneObject();
    if (!projectile.CompareTag("Bullet")) return;
    Bullet* b = projectile.GetComponent<Bullet>();
    if (!b || !b->fromPlayer) return;

    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::BIGEXPLOSION);
    if (SceneObject* o = SplashVFX.Get()) o->SetActive(true);
    if (SceneObject* o = idleVFX.Get()) o->SetActive(false);
    if (SceneObject* o = fireworkGO.Get()) o->SetActive(false);

    const Vec3 center = GetTransform().Position();
    // An object with several colliders (an enemy's head and body) is one target per blast.
    std::set<const SceneObject*> done;
    for (Collider* c : Physics::OverlapSphere(center, radius)) {
        SceneObject& o = c->GetSceneObject();
        if (!done.insert(&o).second) continue;
        Animator* anim = o.GetComponent<Animator>();
        if (anim && o.CompareTag("Player")) return;
        if (Enemy* e = o.GetComponent<Enemy>()) {
            e->SetHP(e->HP() - 10);
            if (CallbackManager* hub = CallbackManager::Instance()) hub->OnEnemyBlasted.Raise(e);
        }
        if (anim) anim->SetEnabled(false);
        if (RigidBody* body = o.GetComponent<RigidBody>()) {
            body->AddExplosionForce(power, center, radius, 10);
            body->mass = 100;
        }
    }
    Destroy(&projectile);
}
