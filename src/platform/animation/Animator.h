#pragma once
// Plays an AnimatorController on the objects below its own: bool parameters, the current
// state of each layer, cross-fades, layer weights, animation events and the look-at pass.
// The AnimationSystem evaluates it once per frame; a disabled animator writes nothing, so
// whatever else moves the objects (a ragdoll, code) keeps them.
//
// Every property that any clip of the controller animates, and the look-at bones' rotations,
// are written on every pass; a state that does not animate one writes the value it had when
// the animator first bound it. Calls made while disabled are dropped: when the animator is
// enabled again after being disabled or hidden it restarts from the default states with
// default parameters and layer weights (unless keepStateOnDisable).
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {

class AnimatorController;
class FieldSink;
struct AnimationEvent;
struct AnimatorParameter;

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // Stored fields.
    std::shared_ptr<AnimatorController> controller;  // may be swapped at any time; rebinds at the next pass
    float speed = 1;                                 // multiplies every state's speed
    bool unscaledTime = false;                       // advance by real time (runs at time scale 0)
    bool keepStateOnDisable = false;
    // Look-at bones (paths from the template root); any may be empty. The body weight turns
    // spine and chest, the head weight neck and head; the look starts along this object's
    // forward axis.
    Ref<Transform> headBone, neckBone, spineBone, chestBone;
    std::vector<Ref<Transform>> eyeBones;
    static void Fields(FieldSink& f);

    // Parameters. Unknown names log a warning; GetBool then returns false.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    const std::vector<AnimatorParameter>& Parameters() const;

    // Switches at the next pass, without a blend. layer -1 takes the first layer holding the
    // state; "Layer.State" names the layer. With the default time, the state that is already
    // current keeps its time; otherwise it starts at normalizedTime (0 = the beginning).
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());

    int LayerCount() const;
    int GetLayerIndex(std::string_view layerName) const;  // -1 when absent
    // 0..1; layer 0 is always 1.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // The state a layer is in, or entering during a cross-fade. layer -1: any layer.
    bool IsInState(std::string_view stateName, int layer = -1) const;
    const std::string& CurrentStateName(int layer = 0) const;
    float CurrentNormalizedTime(int layer = 0) const;  // 1 per played length of the clip
    bool IsInTransition(int layer = 0) const;

    // Valid only inside OnAnimatorIK; they apply to the current pass only.
    void SetLookAtPosition(const Vec3& worldPosition);
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f);

    // Calls `handler` for every event naming `name`, while `owner` exists (null: while the
    // animator exists). Components on the animator's object register in Awake.
    void AddEventHandler(Component* owner, const std::string& name, std::function<void(const AnimationEvent&)> handler);

    // Re-resolves the curve paths (after objects below were added or renamed).
    void Rebind();

    // AnimationSystem: one pass with the frame's scaled delta seconds.
    void Evaluate(float scaledDeltaSeconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Runtime;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace platform
