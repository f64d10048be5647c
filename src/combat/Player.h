#pragma once
// The player character's root component: runs along the stage, is moved by trigger zones,
// holds a weapon set, aims, shoots on taps and becomes a ragdoll when hit.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class RigidBody;
class SceneObject;
class Template;
}  // namespace platform

class Weapons;
class LookAt;

enum class CHARACTER_STATE { IDLE, RUNNING, ANIMATION };

class Player : public platform::Component {
public:
    platform::Ref<platform::Animator> animator;
    bool isFlip = false;
    bool isBoss = false;
    bool isBossKilled = false;
    platform::Ref<platform::RigidBody> rb;
    std::vector<std::string> characterParams;
    platform::Ref<platform::SceneObject> neck;
    std::shared_ptr<platform::Template> aimTargetPrefab;
    platform::Ref<LookAt> lookAt;
    platform::Ref<Weapons> weapons;
    CHARACTER_STATE state = CHARACTER_STATE::IDLE;
    bool canShoot = false;
    bool isRagdoll = false;

    static void Fields(platform::FieldSink& f);
    void Awake() override;

    CHARACTER_STATE STATE() const { return state; }
    void SetSTATE(CHARACTER_STATE s) { state = s; }
    void StartGame();
    void SetIdle();
    void SetRagdoll(bool on);
    void EquipWeapon(Weapons* set);
};
