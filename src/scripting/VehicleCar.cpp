#include "scripting/VehicleCar.h"

#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"

using namespace platform;

// The tween places the root; a body that kept its own velocity meanwhile (gravity builds up
// while a teleported body flies) would land hard and leave behind the child bones it carries.
void HoldStill(RigidBody* body) {
    if (body && !body->IsKinematic()) body->SetVelocity(Vec3(0));
}

void VehicleCar::Fields(FieldSink& f) {
    f("endDestination", &VehicleCar::endDestination);
    f("playerHolder", &VehicleCar::playerHolder);
    f("playerLands", &VehicleCar::playerLands);
    f("r", &VehicleCar::r);
    f("wheel", &VehicleCar::wheel);
    f("anim", &VehicleCar::anim);
}

void VehicleCar::Start() { StartTask(StartsTask()); }

Task VehicleCar::StartsTask() {
    co_await WaitForSeconds(1.0f);
    // Undoes, for the listed meshes, the hiding the stage root did before its first frame.
    for (auto& ref : r)
        if (Renderer* mesh = ref.Get()) mesh->SetEnabled(true);
}

void VehicleCar::StopCar() {
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p) return;
    // A run lost during the ride stays lost: the character lies where it fell.
    if (!run->isPlaying) return;
    if (p->animator) p->animator->SetBool("IsIdle", false);
    // The rest pose of the upper body is the one saved when the run began: the seated aim
    // taken as rest would tilt every aim after the ride.
    const UpperBody rest = p->upperBody;
    p->StartGame();
    p->upperBody = rest;
    p->SetSTATE(CHARACTER_STATE::ANIMATION);
    if (p->animator) p->animator->SetBool("IsBackflip", true);
    Transform* root = p->rb ? &p->rb->GetTransform() : &p->GetTransform();
    const Vec3 land = playerLands ? playerLands->GetTransform().Position() : root->Position();
    if (!playerLands) Vantor::LogError("VehicleCar: playerLands is not set; the character lands where it is");
    Ref<Player> who(p);
    Ref<Transform> rootRef(root);
    Ref<RigidBody> body = p->rb;
    Tweens::Jump(root, land, 10.0f, 1, 1.0f)
        .SetEase(Ease::InQuad)
        .OnUpdate([body] { HoldStill(body.Get()); })
        .OnComplete([who, rootRef] {
            Player* c = who.Get();
            if (!c) return;
            c->SetSTATE(CHARACTER_STATE::RUNNING);
            if (c->animator) c->animator->SetBool("IsBackflip", false);
            c->ParticleSet(true);
            if (ResourceManager* rm = ResourceManager::Instance())
                rm->StartParticle("CartoonyBodySlam", c->GetTransform().Position() + Vec3(0, 1, 0),
                                  math::Euler(Vec3(-90, 0, 0)));
            if (Transform* t = rootRef.Get()) t->SetParent(nullptr, true);
            if (c->animator) c->animator->Play("RUN");
        });
}
