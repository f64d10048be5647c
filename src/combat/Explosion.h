#pragma once
// An explosive stage object: every player projectile that enters it sets off a blast that
// damages and pays every enemy in range, switches off animators and throws bodies. It never
// runs out.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class Explosion : public platform::Component {
public:
    platform::Ref<platform::SceneObject> idleVFX;    // hidden by the blast
    platform::Ref<platform::SceneObject> SplashVFX;  // shown by the blast
    platform::Ref<platform::SceneObject> fireworkGO; // hidden by the blast
    float radius = 10;
    float power = 100;

    static void Fields(platform::FieldSink& f);
    void OnTriggerEnter(platform::Collider& other) override;
};
