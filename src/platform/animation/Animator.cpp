/*
 * Public face of the animator: the calls here check their arguments and read or change the
 * Runtime, and Evaluate moves it forward once per animation pass. Calls that depend on the
 * controller's layers or parameters mostly run Sync first and index the runtime arrays after it.
 * Play and Rebind only leave a request for later. Evaluate binds if needed, advances and blends
 * the layers, writes the pose, runs the IK callbacks and the look-at, and dispatches last.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorRuntime.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace platform {

Animator::Animator() : rt_(std::make_unique<Runtime>(*this)) {}
Animator::~Animator() = default;

void Animator::Fields(FieldSink& f) {
    f("controller", &Animator::controller);
    f("speed", &Animator::speed);
    f("unscaledTime", &Animator::unscaledTime);
    f("keepStateOnDisable", &Animator::keepStateOnDisable);
    f("headBone", &Animator::headBone);
    f("neckBone", &Animator::neckBone);
    f("spineBone", &Animator::spineBone);
    f("chestBone", &Animator::chestBone);
    f("eyeBones", &Animator::eyeBones);
}

void Animator::Awake() {
    if (Engine* e = Engine::Current()) e->GetSystem<AnimationSystem>().Add(*this);
}

void Animator::OnEnable() {
    // With keepStateOnDisable set, switching the animator off and on again leaves its states and
    // bindings alone.
    if (rt_->wasDisabled && !keepStateOnDisable) {
        rt_->stateFor = nullptr;  // back to the default states at the next use
        rt_->needsRebind = true;  // objects below may have changed meanwhile
    }
    rt_->wasDisabled = false;
}

void Animator::OnDisable() { rt_->wasDisabled = true; }

void Animator::OnDestroy() {
    if (Engine* e = Engine::Current())
        if (auto* s = e->FindSystem<AnimationSystem>()) s->Remove(*this);
}

// Only stores the value; no transition is taken here. An unknown name, or no controller at all,
// gives a warning and changes nothing.
void Animator::SetBool(std::string_view name, bool value) {
    const AnimatorController* c = rt_->Sync();
    const int i = c ? c->FindParameter(name) : -1;
    if (i < 0) {
        Log::Warning(rt_->Who() + ": no parameter \"" + std::string(name) + "\"; SetBool ignored");
        return;
    }
    rt_->params[static_cast<size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorController* c = rt_->Sync();
    const int i = c ? c->FindParameter(name) : -1;
    if (i < 0) {
        Log::Warning(rt_->Who() + ": no parameter \"" + std::string(name) + "\"");
        return false;
    }
    return rt_->params[static_cast<size_t>(i)] != 0;
}

const std::vector<AnimatorParameter>& Animator::Parameters() const {
    static const std::vector<AnimatorParameter> none;
    return controller ? controller->Parameters() : none;
}

// A negative layer searches all layers in order and the first match wins. The plain name is tried
// before the "Layer.State" form, so a state whose own name has a dot is still found.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const AnimatorController* c = rt_->Sync();
    if (!c) {
        Log::Warning(rt_->Who() + ": Play(\"" + std::string(stateName) + "\") without a controller");
        return;
    }
    const auto& layers = c->Layers();
    if (layer >= static_cast<int>(layers.size())) {
        Log::Warning(rt_->Who() + ": Play(\"" + std::string(stateName) + "\") on layer " + std::to_string(layer) +
                     ", which does not exist");
        return;
    }
    int li = -1, si = -1;
    for (size_t l = 0; l < layers.size() && si < 0; ++l) {
        if (layer >= 0 && static_cast<int>(l) != layer) continue;
        si = layers[l].FindState(stateName);
        // Follows the layer being searched; the loop stops at the first hit, so li and si belong
        // together afterwards.
        li = static_cast<int>(l);
    }
    if (si < 0) {
        const size_t dot = stateName.find('.');
        if (dot != std::string_view::npos) {
            // Splits at the first dot: "Upper.Aim.Low" means state "Aim.Low" on layer "Upper". An
            // explicit layer argument has to agree with the named one.
            li = c->FindLayer(stateName.substr(0, dot));
            if (li >= 0 && (layer < 0 || layer == li))
                si = layers[static_cast<size_t>(li)].FindState(stateName.substr(dot + 1));
        }
    }
    if (si < 0) {
        Log::Warning(rt_->Who() + ": no state \"" + std::string(stateName) + "\"" +
                     (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()) + "; Play ignored");
        return;
    }
    // Only records the request on the layer. A second Play on the same layer before it is taken up
    // replaces the first.
    Runtime::LayerRun& r = rt_->layers[static_cast<size_t>(li)];
    r.pending = true;
    r.pendingState = si;
    r.pendingTime = normalizedTime;
}

int Animator::LayerCount() const { return controller ? static_cast<int>(controller->Layers().size()) : 0; }

int Animator::GetLayerIndex(std::string_view layerName) const {
    return controller ? controller->FindLayer(layerName) : -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
    rt_->Sync();
    if (layer < 0 || layer >= static_cast<int>(rt_->layers.size())) {
        Log::Warning(rt_->Who() + ": SetLayerWeight on layer " + std::to_string(layer) + ", which does not exist");
        return;
    }
    // Layer 0 keeps its weight and the call is ignored without a warning, as is a weight that is
    // NaN or infinite. Other weights are clamped, so 1.5 becomes 1.
    if (layer == 0 || !std::isfinite(weight)) return;
    rt_->layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    rt_->Sync();
    if (layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return 0;
    return rt_->layers[static_cast<size_t>(layer)].weight;
}

const std::string& Animator::CurrentStateName(int layer) const {
    // The function returns a reference, so the empty result needs a string that outlives the call.
    static const std::string none;
    const AnimatorController* c = rt_->Sync();
    if (!c || layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return none;
    const Runtime::LayerRun& r = rt_->layers[static_cast<size_t>(layer)];
    const AnimatorState* state = rt_->StateOf(layer, r.current.state);
    return state ? state->name : none;
}

bool Animator::IsInState(std::string_view stateName, int layer) const {
    const AnimatorController* c = rt_->Sync();
    if (!c) return false;
    const auto& layers = c->Layers();
    for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        const std::string& current = CurrentStateName(l);
        // Without this an empty stateName would match a layer that has no current state.
        if (current.empty()) continue;
        if (current == stateName) return true;
        const std::string& ln = layers[static_cast<size_t>(l)].name;
        // Compares with "Layer.State" without building the string: layer "Base" in state "Run"
        // needs 4 + 1 + 3 = 8 characters. The size test comes first and keeps the index and the
        // substr calls in range.
        if (stateName.size() == ln.size() + 1 + current.size() && stateName.substr(0, ln.size()) == ln &&
            stateName[ln.size()] == '.' && stateName.substr(ln.size() + 1) == current)
            return true;
    }
    return false;
}

float Animator::CurrentNormalizedTime(int layer) const {
    const AnimatorController* c = rt_->Sync();
    if (!c || layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return 0;
    const Runtime::StateRun& run = rt_->layers[static_cast<size_t>(layer)].current;
    // No wrapping is applied here: a run time of 3 s in a state of length 2 s gives 1.5.
    return static_cast<float>(run.time / rt_->LengthOf(rt_->StateOf(layer, run.state)));
}

bool Animator::IsInTransition(int layer) const {
    rt_->Sync();
    if (layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return false;
    return rt_->layers[static_cast<size_t>(layer)].fading;
}

void Animator::SetLookAtPosition(const Vec3& worldPosition) {
    // inIK is true only while Evaluate is inside CallAnimatorIK. The warning flag is shared with
    // SetLookAtWeight, so misuse of either is logged once per animator, not every frame.
    if (!rt_->inIK) {
        if (!rt_->warnedLookOutsideIK) Log::Warning(rt_->Who() + ": SetLookAtPosition works only inside OnAnimatorIK");
        rt_->warnedLookOutsideIK = true;
        return;
    }
    rt_->lookPosition = worldPosition;
    rt_->lookSet = true;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    if (!rt_->inIK) {
        if (!rt_->warnedLookOutsideIK) Log::Warning(rt_->Who() + ": SetLookAtWeight works only inside OnAnimatorIK");
        rt_->warnedLookOutsideIK = true;
        return;
    }
    // A NaN or infinite argument falls back to a fixed value: 1 for the head, 0.5 for the clamp
    // and 0 for the others.
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    rt_->lookWeight = finite(weight, 0);
    rt_->bodyWeight = finite(bodyWeight, 0);
    rt_->headWeight = finite(headWeight, 1);
    rt_->eyesWeight = finite(eyesWeight, 0);
    rt_->clampWeight = finite(clampWeight, 0.5f);
}

void Animator::AddEventHandler(Component* owner, const std::string& name,
                               std::function<void(const AnimationEvent&)> handler) {
    if (!handler || name.empty()) {
        Log::Warning(rt_->Who() + ": AddEventHandler needs a name and a function");
        return;
    }
    Runtime::Handler h;
    h.owner = Ref<Component>(owner);
    // Remembers whether an owner was given, so that a handler whose owner has since gone can be
    // told from one that never had any. Adding the same name twice keeps both handlers.
    h.owned = owner != nullptr;
    h.id = AnimationClip::InternHandlerName(name);
    h.call = std::move(handler);
    rt_->handlers.push_back(std::move(h));
}

void Animator::Rebind() { rt_->needsRebind = true; }

void Animator::Evaluate(float scaledDeltaSeconds) {
    Runtime& rt = *rt_;
    const AnimatorController* c = rt.Sync();
    if (!c) return;
    if (rt.boundFor != c || rt.needsRebind || rt.BonesChanged()) rt.Bind();
    // unscaledTime replaces the delta passed in, while speed applies to both: 0.02 s at speed 0.5
    // advances by 0.01 s.
    double step = static_cast<double>(unscaledTime ? Time::UnscaledDeltaTime() : scaledDeltaSeconds) * speed;
    // A speed that is not finite stops time for this pass, but blending and writing still go on.
    if (!std::isfinite(step)) step = 0;

    // Each pass starts from the defaults, so nothing blended in the previous pass carries over.
    rt.pose = rt.defaults;
    const int layerCount = static_cast<int>(rt.layers.size());
    for (int l = 0; l < layerCount; ++l) {
        rt.Advance(l, step);
        rt.BlendLayer(l);
    }
    // Cleared only after all layers have been advanced and blended, so the mark holds for the
    // whole of that loop.
    for (Runtime::LayerRun& r : rt.layers) {
        r.current.fresh = false;
        r.from.fresh = false;
    }
    rt.Write();

    // The IK pass sees this pass's pose; the look-at turns the bones on top of it.
    Scene* scene = GetSceneObject().GetScene();
    const auto& layers = c->Layers();
    bool anyIK = false;
    for (int l = 0; l < layerCount && scene; ++l) {
        // Asked again for each layer, because the pose just written or an earlier callback may
        // have switched this animator off.
        if (!layers[static_cast<size_t>(l)].ikPass || !IsActiveAndEnabled()) continue;
        anyIK = true;
        rt.inIK = true;
        // Exceptions are logged and swallowed here so that inIK is always reset and the remaining
        // layers and the event dispatch still run.
        try {
            scene->CallAnimatorIK(GetSceneObject(), l);
        } catch (const std::exception& e) {
            Log::Error(rt.Who() + ": OnAnimatorIK failed: " + e.what());
        } catch (...) {
            Log::Error(rt.Who() + ": OnAnimatorIK failed");
        }
        rt.inIK = false;
    }
    // Applied once after all IK layers, so the last position and weights set win. It needs both a
    // position and a weight above 0.
    if (anyIK && rt.lookSet && rt.lookWeight > 0) rt.ApplyLookAt();
    // Both are reset every pass, so a callback must set them again each time to keep the look-at
    // going.
    rt.lookSet = false;
    rt.lookWeight = 0;

    // Comes last, so event handlers find the pose written and the look-at applied.
    rt.Dispatch();
}

}  // namespace platform
