#include "combat/Player.h"

#include "combat/Weapons.h"
#include "platform/animation/Animator.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

using namespace platform;

void Player::Fields(FieldSink& f) {
    f("animator", &Player::animator);
    f("isFlip", &Player::isFlip);
    f("isBoss", &Player::isBoss);
    f("isBossKilled", &Player::isBossKilled);
    f("characterParams", &Player::characterParams);
    f("neck", &Player::neck);
    f("aimTargetPrefab", &Player::aimTargetPrefab);
}

void Player::Awake() {
    if (!rb) rb = Ref<RigidBody>(GetComponent<RigidBody>());
}

void Player::StartGame() { state = CHARACTER_STATE::RUNNING; }

void Player::SetIdle() {
    canShoot = false;
    SetRagdoll(false);
    GetTransform().SetEulerAngles(Vec3(0, 90, 0));
    state = CHARACTER_STATE::IDLE;
    if (rb) rb->useGravity = true;
}

void Player::SetRagdoll(bool on) { isRagdoll = on; }

void Player::EquipWeapon(Weapons* set) {
    weapons = Ref<Weapons>(set);
    if (set) set->GetTransform().SetParent(&GetTransform(), true);
}
