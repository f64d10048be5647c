#include "combat/LaserAim.h"

#include "combat/Player.h"
#include "combat/Enemy.h"
#include "combat/RunState.h"
#include "core/CallbackManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

void LaserAim::Fields(FieldSink& f) {
    f("line", &LaserAim::line);
    f("isRendering", &LaserAim::isRendering);
    f("laserDistance", &LaserAim::laserDistance);
    f("bounceLayer", &LaserAim::bounceLayer);
    f("stopLayer", &LaserAim::stopLayer);
    f("maxBounce", &LaserAim::maxBounce);
    f("bounceUsed", &LaserAim::bounceUsed);
    f("hitpoint", &LaserAim::hitpoint);
    f("lookAtDirection", &LaserAim::lookAtDirection);
    f("layer", &LaserAim::layer);
}

void LaserAim::Start() { line = Ref<LineRenderer>(GetComponent<LineRenderer>()); }

void LaserAim::SetAim(bool isActive) { isRendering = isActive; }

Player* LaserAim::Owner() const {
    if (Player* p = GetSceneObject().GetComponentInParent<Player>()) return p;
    RunState* run = RunState::Instance();
    return run ? run->player.Get() : nullptr;
}

void LaserAim::Update() {
    LineRenderer* l = line.Get();
    if (!l) return;
    if (!isRendering) {
        l->SetEnabled(false);
        return;
    }
    DrawLaser();
}

void LaserAim::DrawLaser() {
    LineRenderer* l = line.Get();
    l->SetEnabled(true);
    l->SetPositionCount(2);
    Transform& self = GetTransform();
    l->SetPosition(0, self.LocalPosition());

    Player* p = Owner();
    SceneObject* target = p ? p->aimTarget.Get() : nullptr;
    if (!target) {
        // No weapon placed yet: nothing to aim through, so only the muzzle point shows.
        l->SetPosition(1, self.LocalPosition());
        return;
    }
    Transform& tt = target->GetTransform();
    const Vec3 local = tt.LocalPosition();
    const Vec3 u = glm::length(local) > 0 ? glm::normalize(local) : Vec3(0, 0, 1);

    // Towards the aim target, so the sight runs out in front of the gun.
    const Vec3 origin = self.Position();
    const Vec3 dir = tt.Position() - origin;
    RaycastHit hit;
    const bool any = glm::length(dir) > 0 && Physics::Raycast(origin, dir, hit, LASER_RANGE);
    if (any && hit.collider && hit.collider->GetSceneObject().Layer() == Layers::ENVIRONMENT)
        l->SetPosition(1, self.InverseTransformPoint(hit.point));
    else
        l->SetPosition(1, u * OPEN_SIGHT_LENGTH);

    if (any && hit.collider && hit.collider->GetSceneObject().Layer() == Layers::ENEMY)
        if (CallbackManager* hub = CallbackManager::Instance()) hub->OnLaserOnEnemy.Raise();
}

bool LaserAim::OnLivingEnemy() const {
    if (!isRendering) return false;
    Player* p = Owner();
    SceneObject* target = p ? p->aimTarget.Get() : nullptr;
    if (!target) return false;
    const Vec3 from = GetTransform().Position();
    const Vec3 along = target->GetTransform().Position() - from;
    if (glm::length(along) < 1e-4f) return false;
    RaycastHit hit;
    if (!Physics::Raycast(from, glm::normalize(along), hit, LASER_RANGE) || !hit.collider) return false;
    // A fallen enemy still lies in the way; shooting it again only wastes the magazine.
    Enemy* enemy = hit.collider->GetSceneObject().GetComponentInParent<Enemy>();
    return enemy && !enemy->IsDead();
}
