#pragma once
// An explosive stage object: every player projectile that enters it sets off a blast that
// damages and pays every enemy in range, switches off animators and throws bodies. It never
// runs out.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class Explosion : public platform::Component {
public:
    platform::Ref<platform::SceneObject> idleVFX;     // hidden by the blast
    platform::Ref<platform::SceneObject> SplashVFX;   // shown by the blast
    platform::Ref<platform::SceneObject> fireworkGO;  // hidden by the blast
    float radius = 10;                                // metres the blast reaches
    float power = 100;                                // explosion force at the centre (falls off to 0 at radius)
    static constexpr float BLAST_DAMAGE = 10;         // health taken from every enemy in reach
    static constexpr float UPWARDS_MODIFIER = 10;     // metres below the centre the push appears to come from
    // An enemy's bones get power x this as a change of speed (m/s at the centre).
    static constexpr float BONE_THROW_SECONDS = 0.12f;

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(platform::Collider& other) override;
    // Every explosive awake and not yet destroyed, in whatever scene, in the order they woke:
    // the laser looks through these each frame instead of walking the scene.
    static const std::vector<Explosion*>& All();
    // Whether it has blown since it was placed (it still blows again on every entry).
    bool Blown() const { return blown_; }

private:
    bool blown_ = false;
};
