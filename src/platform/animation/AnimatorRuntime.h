#pragma once
// The run-time side of one Animator: its bindings of curves to scene properties, the state
// machine of each layer, the blended pose, the look-at request and the event handlers.
// Private to the animation module (Animator.cpp and AnimatorRuntime.cpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatedProperties.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Math.h"

namespace platform {

class AnimationClip;
struct AnimationEvent;

struct Animator::Runtime {
    struct Binding {
        Ref<Component> target;
        const AnimatedProperty* property = nullptr;
        int offset = 0;
        std::string path;  // normalised, for layer masks
    };
    struct StateRun {
        int state = -1;
        double time = 0;  // clip seconds since entry, unwrapped
        double prevTime = 0;
        bool fresh = true;  // entered this pass: evaluated at its entry time, events there fire
    };
    struct LayerRun {
        StateRun current;
        StateRun from;  // the state fading out
        bool fading = false;
        float fadeElapsed = 0, fadeSeconds = 0;
        float weight = 1;
        bool pending = false;
        int pendingState = -1;
        float pendingTime = 0;
    };
    struct Handler {
        Ref<Component> owner;
        bool owned = false;
        int id = -1;
        std::function<void(const AnimationEvent&)> call;
    };
    struct Fired {
        std::shared_ptr<const AnimationClip> clip;
        size_t event;
    };

    explicit Runtime(Animator& a) : self(a) {}

    Animator& self;

    // The state machine, valid for `stateFor`.
    const AnimatorController* stateFor = nullptr;
    std::shared_ptr<AnimatorController> stateHold;  // keeps `stateFor` alive
    std::vector<char> params;
    std::vector<LayerRun> layers;

    // The bindings, valid for `boundFor`.
    const AnimatorController* boundFor = nullptr;
    std::shared_ptr<AnimatorController> boundHold;
    bool needsRebind = false;
    std::vector<Binding> bindings;
    std::vector<float> defaults, pose, fromPose, toPose;
    std::vector<std::vector<int>> clipBindings;  // [clip][curve] -> binding, -1 unbound
    std::vector<std::vector<char>> masks;        // [layer][binding]

    std::vector<Handler> handlers;
    std::vector<int> warnedHandlers;
    std::vector<Fired> fired;

    bool inIK = false;
    bool lookSet = false;
    Vec3 lookPosition{0.0f};
    float lookWeight = 0, bodyWeight = 0, headWeight = 1, eyesWeight = 0, clampWeight = 0.5f;
    bool warnedLookOutsideIK = false;
    bool wasDisabled = false;

    std::vector<std::string> bindErrors;  // each is logged once, not at every rebind
    std::vector<const Transform*> boundBones;

    std::string Who() const;  // "Animator <object path>", for log lines

    void BindError(const std::string& text);

    std::vector<const Transform*> Bones() const;
    // Look-at bones set (or gone) since the last bind; checked every pass without allocating.
    bool BonesChanged() const;

    // Brings the state machine in line with the current controller: a new controller starts
    // from its default states and parameters.
    const AnimatorController* Sync();
    void Reset();

    // The binding of (target, property), made on first use.
    int BindOne(Component& target, const AnimatedProperty& property, std::string path, const std::vector<Binding>& old,
                const std::vector<float>& oldDefaults);
    void Bind();

    const AnimatorState* StateOf(int layer, int state) const;
    const AnimationClip* ClipOf(const AnimatorState* s) const;
    double LengthOf(const AnimatorState* s) const;
    bool Loops(const AnimatorState* s) const;
    // The clip time a state samples.
    float ClipTime(const AnimatorState* s, double time) const;
    StateRun Enter(int layer, int state, float normalizedTime);

    void CollectEvents(int layer, const StateRun& run);
    bool ExitTimeReached(int layer, const AnimatorTransition& tr, const StateRun& run) const;

    bool ConditionsHold(const AnimatorTransition& tr) const;
    const AnimatorTransition* FindTransition(int layer, const StateRun& run) const;

    void Advance(int layer, double step);

    void SampleInto(std::vector<float>& dst, int layer, const StateRun& run, bool additive);
    void BlendLayer(int layer);

    void Write();

    void ApplyLookAt();

    void Dispatch();
};

}  // namespace platform
