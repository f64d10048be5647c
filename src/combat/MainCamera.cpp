#include "combat/MainCamera.h"

#include "combat/Player.h"
#include "combat/RunState.h"
#include "platform/loop/Time.h"
#include "platform/math/Math.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

using namespace platform;

void MainCamera::Fields(FieldSink& f) {
    f("player", &MainCamera::player);
    f("distance", &MainCamera::distance);
    f("heightDamping", &MainCamera::heightDamping);
    f("rotationDamping", &MainCamera::rotationDamping);
}

void MainCamera::SetTarget(Transform* t) { player = Ref<Transform>(t); }

void MainCamera::LateUpdate() {
    Transform* target = player.Get();
    if (!target) return;
    Transform& cam = GetTransform();
    const float wantedYaw = target->EulerAngles().y;
    // Height follows the character the game manager plays with (the same one after an outfit
    // change re-points both); without one, the followed transform stands in.
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    const float wantedHeight = (p ? p->GetTransform().Position().y : target->Position().y) + 5.0f;

    const Vec3 camPos = cam.Position();
    // The blends use the physics step length, so slow motion slows the follow in proportion.
    const float step = Time::FixedDeltaTime();
    const float yaw = math::LerpAngle(cam.EulerAngles().y, wantedYaw, rotationDamping * step);
    const float height = math::Lerp(camPos.y, wantedHeight, heightDamping * step);

    Vec3 pos = target->Position() - math::Euler(Vec3(0, yaw, 0)) * Vec3(0, 0, 1) * distance;
    cam.SetPosition(Vec3(pos.x + 3.0f, height, pos.z));
}
