/*
 * Computes an animator's pose and applies it. Bind() resolves the controller's curves to component
 * properties, each with a range of floats at its offset; defaults, pose and the blend buffers
 * share that layout. Advance() moves a layer's state time, queues events and picks transitions.
 * BlendLayer() samples the layer and mixes it onto pose, so layers are blended from index 0
 * upward. Write() copies pose to the objects, ApplyLookAt() turns bones on top of that, and
 * Dispatch() calls the event handlers. Run state and bindings are indexed through the controller's
 * tables, so both must come from the same controller.
 */
#include "platform/animation/AnimatorRuntime.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

// Shorter clips count as empty. A state playing nothing lasts one second for its normalised
// time and exit times.
constexpr float MIN_CLIP_SECONDS = 1e-6f;
// A pass over a very short looping clip fires each event at most this many times.
constexpr int MAX_CYCLES_PER_PASS = 64;

// Drops empty and "." parts so that equal paths compare equal: "/Body//./Head/" becomes
// "Body/Head", and "." becomes the empty path, the animator's own object. ".." is kept as it is.
std::string NormalisePath(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// path must already be normalised; mask entries are normalised here. The character after the
// prefix must be a slash, so "Body/Arm" covers "Body/Arm/Hand" but not "Body/Armour". An entry
// that normalises to the empty path covers everything.
bool InMask(const std::vector<std::string>& mask, const std::string& path) {
    if (mask.empty()) return true;
    for (const std::string& raw : mask) {
        const std::string m = NormalisePath(raw);
        if (m.empty() || path == m) return true;
        if (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/') return true;
    }
    return false;
}

// out may alias x or y.
void Mix(AnimatedValueKind kind, const float* x, const float* y, float t, int count, float* out) {
    // copy_n must not be given a destination equal to its source, so a value already in place is
    // left alone.
    auto take = [&](const float* v) {
        if (v != out) std::copy_n(v, count, out);
    };
    if (t <= 0 || (kind == AnimatedValueKind::Step && t < 0.5f)) {
        take(x);
    } else if (t >= 1 || kind == AnimatedValueKind::Step) {
        take(y);
    } else if (kind == AnimatedValueKind::EulerAngles && count == 3) {
        // Blended as rotations, so going from 350 to 10 degrees about one axis turns 20 degrees
        // through 0 instead of 340 degrees back.
        const Vec3 e = math::ToEuler(math::Slerp(math::Euler({x[0], x[1], x[2]}), math::Euler({y[0], y[1], y[2]}), t));
        out[0] = e.x, out[1] = e.y, out[2] = e.z;
    } else {
        for (int i = 0; i < count; ++i) out[i] = x[i] + (y[i] - x[i]) * t;
    }
}

// Turns `from` toward `to` (both unit length) by at most maxDegrees.
Vec3 RotateTowards(const Vec3& from, const Vec3& to, float maxDegrees, const Vec3& fallbackAxis) {
    const float angle = math::Angle(from, to);
    if (angle <= maxDegrees) return to;
    // Opposite vectors have no usable cross product, so the caller's axis decides which way to
    // swing.
    Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) axis = fallbackAxis;
    return math::AngleAxis(maxDegrees, axis) * from;
}

// The shortest rotation taking unit vector `from` onto unit vector `to`.
Quat FromTo(const Vec3& from, const Vec3& to, const Vec3& fallbackAxis) {
    const float angle = math::Angle(from, to);
    if (angle < 1e-4f) return Quat(1, 0, 0, 0);
    Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) axis = fallbackAxis;
    return math::AngleAxis(angle, axis);
}

}  // namespace

std::string Animator::Runtime::Who() const { return "Animator " + self.GetSceneObject().Path(); }

void Animator::Runtime::BindError(const std::string& text) {
    if (std::find(bindErrors.begin(), bindErrors.end(), text) != bindErrors.end()) return;
    bindErrors.push_back(text);
    Log::Error(text);
}

// BonesChanged() relies on this order and compares slot by slot, with the eyes starting at slot 4.
// Unset bones keep their slot as null.
std::vector<const Transform*> Animator::Runtime::Bones() const {
    std::vector<const Transform*> out = {self.spineBone.Get(), self.chestBone.Get(), self.neckBone.Get(),
                                         self.headBone.Get()};
    for (const Ref<Transform>& e : self.eyeBones) out.push_back(e.Get());
    return out;
}

bool Animator::Runtime::BonesChanged() const {
    if (boundBones.size() != 4 + self.eyeBones.size()) return true;
    const Transform* now[] = {self.spineBone.Get(), self.chestBone.Get(), self.neckBone.Get(), self.headBone.Get()};
    for (size_t i = 0; i < 4; ++i)
        if (boundBones[i] != now[i]) return true;
    for (size_t i = 0; i < self.eyeBones.size(); ++i)
        if (boundBones[4 + i] != self.eyeBones[i].Get()) return true;
    return false;
}

// A changed controller resets the run state here, on first use, not at the moment of assignment.
// With no controller the old run state is left untouched, so putting the same one back can
// continue where it was.
const AnimatorController* Animator::Runtime::Sync() {
    const AnimatorController* c = self.controller.get();
    if (c && c != stateFor) Reset();
    return c;
}

void Animator::Runtime::Reset() {
    // Sharing ownership keeps the old controller alive, so a new one cannot get the same address
    // and be mistaken for it in Sync().
    stateHold = self.controller;
    stateFor = stateHold.get();
    params.clear();
    layers.clear();
    if (!stateHold) return;
    for (const AnimatorParameter& p : stateHold->Parameters()) params.push_back(p.defaultBool);
    const auto& ls = stateHold->Layers();
    for (size_t l = 0; l < ls.size(); ++l) {
        LayerRun run;
        run.current.state = ls[l].defaultState;
        run.weight = l == 0 ? 1.0f : ls[l].defaultWeight;
        layers.push_back(run);
    }
}

// Returns the index of the binding for this target and property, making it on first use. Curves of
// several clips that animate the same property thus share one slot in pose, which lets states and
// layers blend. Offsets simply follow on: after two bindings of 3 values each, the next one starts
// at 6.
int Animator::Runtime::BindOne(Component& target, const AnimatedProperty& property, std::string path,
                               const std::vector<Binding>& old, const std::vector<float>& oldDefaults) {
    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].target.Get() == &target && bindings[i].property == &property) return static_cast<int>(i);
    Binding b;
    b.target = Ref<Component>(&target);
    b.property = &property;
    b.offset = static_cast<int>(defaults.size());
    b.path = std::move(path);
    float values[AnimatedProperties::MAX_VALUES] = {};
    bool kept = false;
    // A rebind keeps the rest values captured the first time, not whatever pose the
    // objects were left in.
    for (const Binding& o : old)
        if (o.target.Get() == &target && o.property == &property) {
            std::copy_n(oldDefaults.begin() + o.offset, property.valueCount, values);
            kept = true;
            break;
        }
    if (!kept) property.get(target, values);
    defaults.insert(defaults.end(), values, values + property.valueCount);
    bindings.push_back(std::move(b));
    return static_cast<int>(bindings.size() - 1);
}

// Rebuilds all binding tables. clipBindings has a list per clip with an entry per curve, and masks
// a list per layer with an entry per binding, so each is indexed in step with the table it
// mirrors.
void Animator::Runtime::Bind() {
    std::vector<Binding> old = std::move(bindings);
    std::vector<float> oldDefaults = std::move(defaults);
    // Rest values are carried over only within one controller; for another one they are read
    // afresh from the objects.
    if (boundFor != self.controller.get()) {
        old.clear();
        oldDefaults.clear();
    }
    bindings.clear();
    defaults.clear();
    clipBindings.clear();
    masks.clear();
    boundHold = self.controller;
    boundFor = boundHold.get();
    needsRebind = false;
    if (!boundHold) return;
    Transform& root = self.GetTransform();
    for (const auto& clip : boundHold->Clips()) {
        std::vector<int>& map = clipBindings.emplace_back();
        for (const AnimationCurve& curve : clip->Curves()) {
            // Pushed before the checks, so each continue leaves -1, which SampleInto() skips, and
            // the following curves keep their index.
            map.push_back(-1);
            const std::string at = Who() + ": clip \"" + clip->Name() + "\": curve \"" + curve.path + "\" " +
                                   curve.component + "." + curve.property;
            Transform* t = root.Find(curve.path);
            if (!t) {
                BindError(at + ": no object at that path; the curve is skipped");
                continue;
            }
            const AnimatedProperty* property = AnimatedProperties::Find(curve.component, curve.property);
            if (!property) {
                BindError(at + ": no such animated property; the curve is skipped");
                continue;
            }
            // Keeps SampleInto() in bounds: sampling yields the curve's value count, while the
            // slot in pose is only as wide as the property's.
            if (property->valueCount != curve.valueCount) {
                BindError(at + ": keys have " + std::to_string(curve.valueCount) + " values, the property takes " +
                          std::to_string(property->valueCount) + "; the curve is skipped");
                continue;
            }
            Component* target = AnimatedProperties::FindTarget(t->GetSceneObject(), curve.component);
            if (!target) {
                BindError(at + ": the object has no " + curve.component + "; the curve is skipped");
                continue;
            }
            map.back() = BindOne(*target, *property, NormalisePath(curve.path), old, oldDefaults);
        }
    }
    // Look-at bones are rewritten every pass too, so the look-at never accumulates.
    boundBones = Bones();
    if (const AnimatedProperty* rotation = AnimatedProperties::Find("Transform", "localRotation")) {
        // Bones come after the curves: if a curve already animates a bone's localRotation,
        // BindOne() returns that binding and its real path stays in place for the masks. The empty
        // path is used only where no curve does.
        auto bindBone = [&](const Ref<Transform>& bone) {
            if (Transform* b = bone.Get()) BindOne(*b, *rotation, std::string(), old, oldDefaults);
        };
        bindBone(self.spineBone);
        bindBone(self.chestBone);
        bindBone(self.neckBone);
        bindBone(self.headBone);
        for (const Ref<Transform>& eye : self.eyeBones) bindBone(eye);
    }
    for (const AnimatorLayer& layer : boundHold->Layers()) {
        std::vector<char>& m = masks.emplace_back();
        for (const Binding& b : bindings) m.push_back(InMask(layer.mask, b.path) ? 1 : 0);
    }
    pose = defaults;
}

const AnimatorState* Animator::Runtime::StateOf(int layer, int state) const {
    const auto& ls = stateHold->Layers();
    if (state < 0 || static_cast<size_t>(state) >= ls[static_cast<size_t>(layer)].states.size()) return nullptr;
    return &ls[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
}

const AnimationClip* Animator::Runtime::ClipOf(const AnimatorState* s) const {
    return s && s->clip >= 0 ? stateHold->Clips()[static_cast<size_t>(s->clip)].get() : nullptr;
}

// Serves as the divisor for normalised times, so it is never zero: a state without a clip, or with
// one too short to count, is one second long.
double Animator::Runtime::LengthOf(const AnimatorState* s) const {
    const AnimationClip* c = ClipOf(s);
    return c && c->DurationSeconds() > MIN_CLIP_SECONDS ? c->DurationSeconds() : 1.0;
}

bool Animator::Runtime::Loops(const AnimatorState* s) const {
    const AnimationClip* c = ClipOf(s);
    return s && s->loop && c && c->DurationSeconds() > MIN_CLIP_SECONDS;
}

// State time runs on without wrapping and is wrapped into the clip here. For a looping 1 second
// clip, 2.25 samples at 0.25 and, played backwards, -0.25 samples at 0.75. Without looping the
// time is held at either end.
float Animator::Runtime::ClipTime(const AnimatorState* s, double time) const {
    const AnimationClip* c = ClipOf(s);
    if (!c) return 0;
    const double len = c->DurationSeconds();
    if (Loops(s)) {
        double t = std::fmod(time, len);
        if (t < 0) t += len;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(time, 0.0, len));
}

Animator::Runtime::StateRun Animator::Runtime::Enter(int layer, int state, float normalizedTime) {
    StateRun run;
    run.state = state;
    // Normalised time becomes seconds: 0.5 of a 2 second clip starts at 1. The infinite default of
    // Play() leaves the run at its initial time.
    if (std::isfinite(normalizedTime)) run.time = normalizedTime * LengthOf(StateOf(layer, state));
    run.prevTime = run.time;
    run.fresh = true;
    return run;
}

void Animator::Runtime::CollectEvents(int layer, const StateRun& run) {
    const AnimatorState* s = StateOf(layer, run.state);
    const AnimationClip* clip = ClipOf(s);
    if (!clip || clip->Events().empty()) return;
    const auto& clipHold = stateHold->Clips()[static_cast<size_t>(s->clip)];
    const double lo = run.fresh ? run.time : run.prevTime;
    const double hi = run.time;
    const bool forward = hi >= lo;
    // Half-open on the side already played, so a pass landing exactly on an event fires
    // it once; a state's first pass includes its entry time.
    auto inRange = [&](double t) {
        if (forward) return (run.fresh ? t >= lo : t > lo) && t <= hi;
        return (run.fresh ? t <= lo : t < lo) && t >= hi;
    };
    std::vector<std::pair<double, size_t>> hits;  // (state time, event)
    const auto& events = clip->Events();
    const double len = clip->DurationSeconds();
    if (Loops(s)) {
        // Cycle k puts an event at k * length + its own time. Going from 0.8 to 1.1 in a 1 second
        // clip covers cycles 0 and 1: an event at 0.9 fires, and its copy at 1.9 is out of range.
        const double kLo = std::floor(std::min(lo, hi) / len);
        const double kHi = std::min(std::floor(std::max(lo, hi) / len), kLo + MAX_CYCLES_PER_PASS);
        for (double k = kLo; k <= kHi; k += 1)
            for (size_t e = 0; e < events.size(); ++e)
                if (events[e].time <= len && inRange(k * len + events[e].time))
                    hits.emplace_back(k * len + events[e].time, e);
    } else {
        for (size_t e = 0; e < events.size(); ++e)
            if (events[e].time <= len && inRange(events[e].time)) hits.emplace_back(events[e].time, e);
    }
    // Backwards play reverses the order; stable sorting keeps events at the same moment in clip
    // order either way.
    std::stable_sort(hits.begin(), hits.end(), [forward](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    for (const auto& [t, e] : hits) fired.push_back({clipHold, e});
}

bool Animator::Runtime::ExitTimeReached(int layer, const AnimatorTransition& tr, const StateRun& run) const {
    if (!tr.hasExitTime) return true;
    const AnimatorState* s = StateOf(layer, run.state);
    const double len = LengthOf(s);
    const double now = run.time / len;
    const double before = run.fresh ? now : run.prevTime / len;
    const double e = tr.exitTime;
    // With exit time 0.75, going from 0.7 to 0.8 raises floor(now - e) from -1 to 0 and passes;
    // from 0.8 to 0.9 it stays 0 and fails until 1.75 is crossed. From 1 up the exit time counts
    // total played lengths, so 2.5 is reached midway through the third cycle.
    if (Loops(s) && e < 1) {
        // Once per cycle, when the fraction passes the exit time.
        if (run.fresh) return now - e >= 0 && std::floor(now - e) == now - e;
        return std::floor(now - e) > std::floor(before - e);
    }
    return now >= e;
}

bool Animator::Runtime::ConditionsHold(const AnimatorTransition& tr) const {
    for (const AnimatorCondition& c : tr.conditions)
        if ((params[static_cast<size_t>(c.parameter)] != 0) != c.value) return false;
    return true;
}

// Any-state transitions are tried first, in list order, and skip the current state so that it does
// not keep restarting; a state's own transitions may lead back to itself. run.state must not be
// -1, which equals ANY_STATE and would match in the second loop; Advance() returns before that.
const AnimatorTransition* Animator::Runtime::FindTransition(int layer, const StateRun& run) const {
    const auto& transitions = stateHold->Layers()[static_cast<size_t>(layer)].transitions;
    for (const AnimatorTransition& tr : transitions)
        if (tr.from == AnimatorTransition::ANY_STATE && tr.to != run.state && ConditionsHold(tr) &&
            ExitTimeReached(layer, tr, run))
            return &tr;
    for (const AnimatorTransition& tr : transitions)
        if (tr.from == run.state && ConditionsHold(tr) && ExitTimeReached(layer, tr, run)) return &tr;
    return nullptr;
}

void Animator::Runtime::Advance(int layer, double step) {
    LayerRun& r = layers[static_cast<size_t>(layer)];
    if (r.pending) {
        r.pending = false;
        // The default time of Play() is minus infinity; together with the same state it means keep
        // playing. A running fade ends in either case.
        const bool keep = r.pendingState == r.current.state && std::isinf(r.pendingTime) && r.pendingTime < 0;
        r.fading = false;
        if (!keep) r.current = Enter(layer, r.pendingState, r.pendingTime);
    }
    // A state just entered does not move yet, so its entry time is sampled as it is.
    if (!r.current.fresh) {
        const AnimatorState* s = StateOf(layer, r.current.state);
        r.current.prevTime = r.current.time;
        r.current.time += step * (s ? s->speed : 1.0f);
        if (r.fading) {
            const AnimatorState* f = StateOf(layer, r.from.state);
            r.from.prevTime = r.from.time;
            r.from.time += step * (f ? f->speed : 1.0f);
            r.from.fresh = false;
            // The fade counts step without the states' speeds, so a slow state does not stretch
            // it, and fabs keeps it moving forward when step is negative.
            r.fadeElapsed += static_cast<float>(std::fabs(step));
        }
    }
    CollectEvents(layer, r.current);
    if (r.fading) {
        CollectEvents(layer, r.from);
        if (r.fadeElapsed >= r.fadeSeconds) r.fading = false;
    }
    if (r.fading || r.current.state < 0) return;
    // One transition per layer and pass; a cross-fade runs to its end before the next.
    if (const AnimatorTransition* tr = FindTransition(layer, r.current)) {
        if (tr->durationSeconds > 0) {
            r.from = r.current;
            r.fading = true;
            r.fadeElapsed = 0;
            r.fadeSeconds = tr->durationSeconds;
        }
        r.current = Enter(layer, tr->to, 0);
        // Collected at once, so an event at the new state's time 0 is not missed.
        CollectEvents(layer, r.current);
    }
}

// dst comes in holding the pose so far: override replaces the values the clip animates and
// additive adds to them, so properties without a curve pass through unchanged.
void Animator::Runtime::SampleInto(std::vector<float>& dst, int layer, const StateRun& run, bool additive) {
    const AnimatorState* s = StateOf(layer, run.state);
    if (!s || s->clip < 0) return;
    const AnimationClip* clip = ClipOf(s);
    const float t = ClipTime(s, run.time);
    const std::vector<int>& map = clipBindings[static_cast<size_t>(s->clip)];
    const auto& curves = clip->Curves();
    float v[AnimatedProperties::MAX_VALUES], rest[AnimatedProperties::MAX_VALUES];
    for (size_t k = 0; k < curves.size(); ++k) {
        if (map[k] < 0) continue;
        const Binding& b = bindings[static_cast<size_t>(map[k])];
        const int n = b.property->valueCount;
        float* out = dst.data() + b.offset;
        const bool discrete = b.property->kind == AnimatedValueKind::Step;
        curves[k].Sample(t, v, discrete);
        if (additive) {
            // The clip's first frame is its reference pose.
            curves[k].Sample(0, rest, discrete);
            for (int i = 0; i < n; ++i) out[i] += v[i] - rest[i];
        } else {
            std::copy_n(v, n, out);
        }
    }
}

// Blends the fade first and the layer weight second. With pose at 10, a fade from 0 to 20 that is
// a quarter done gives 5, and a weight of 0.5 then moves pose to 7.5. Both buffers start as copies
// of pose, so a property animated by only one of the two states fades to or from the value of the
// layers below.
void Animator::Runtime::BlendLayer(int layer) {
    const AnimatorLayer& def = stateHold->Layers()[static_cast<size_t>(layer)];
    const LayerRun& r = layers[static_cast<size_t>(layer)];
    const bool additive = def.blending == AnimatorLayerBlending::Additive;
    const float weight = layer == 0 ? 1.0f : r.weight;
    if (weight <= 0 || r.current.state < 0) return;
    toPose = pose;
    SampleInto(toPose, layer, r.current, additive);
    if (r.fading) {
        fromPose = pose;
        SampleInto(fromPose, layer, r.from, additive);
        const float f = r.fadeSeconds > 0 ? std::clamp(r.fadeElapsed / r.fadeSeconds, 0.0f, 1.0f) : 1.0f;
        for (const Binding& b : bindings) {
            const float* x = fromPose.data() + b.offset;
            Mix(b.property->kind, x, toPose.data() + b.offset, f, b.property->valueCount, toPose.data() + b.offset);
        }
    }
    const std::vector<char>& mask = masks[static_cast<size_t>(layer)];
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (!mask[i]) continue;
        const Binding& b = bindings[i];
        float* p = pose.data() + b.offset;
        Mix(b.property->kind, p, toPose.data() + b.offset, weight, b.property->valueCount, p);
    }
}

void Animator::Runtime::Write() {
    for (const Binding& b : bindings)
        if (Component* t = b.target.Get()) b.property->set(*t, pose.data() + b.offset);
}

// Turns world rotations further and so must follow Write(), which would overwrite them. Bones go
// from spine to head because turning one moves those attached below it; `look` carries the turn
// made so far, so the next bone covers only what is left.
void Animator::Runtime::ApplyLookAt() {
    const float w = math::Clamp01(lookWeight);
    const float body = math::Clamp01(bodyWeight) * w;
    const float head = math::Clamp01(headWeight) * w;
    const float eyes = math::Clamp01(eyesWeight) * w;
    // clamp 0 lets the look turn all the way round, 1 not at all.
    const float maxDegrees = 180.0f * (1.0f - math::Clamp01(clampWeight));
    Transform& root = self.GetTransform();
    Transform* spine = self.spineBone.Get();
    Transform* chest = self.chestBone.Get();
    Transform* neck = self.neckBone.Get();
    Transform* headT = self.headBone.Get();
    Transform* eyeRef = headT ? headT : neck ? neck : chest ? chest : spine;
    if (!eyeRef || maxDegrees <= 0) return;
    const Vec3 up = root.Up();
    const Vec3 origin = eyeRef->Position();
    const Vec3 toTarget = lookPosition - origin;
    const float distance = glm::length(toTarget);
    if (distance < 1e-5f) return;
    // The reachable target: the real one, swung back inside the clamp cone around the
    // body's forward.
    const Vec3 forward = glm::normalize(root.Forward());
    const Vec3 aim = origin + RotateTowards(forward, toTarget / distance, maxDegrees, up) * distance;

    Vec3 look = forward;  // where the chain looks so far
    auto turn = [&](Transform* bone, float share) {
        if (!bone || share <= 0) return;
        const Vec3 d = aim - bone->Position();
        if (glm::length(d) < 1e-5f) return;
        const Quat full = FromTo(look, glm::normalize(d), up);
        const Quat part = math::Slerp(Quat(1, 0, 0, 0), full, share);
        bone->SetRotation(glm::normalize(part * bone->Rotation()));
        look = glm::normalize(part * look);
    };
    // Two bones of a group split its share evenly: (1 - s)^2 = 1 - weight.
    auto split = [](float weight, bool two) { return two ? 1.0f - std::sqrt(1.0f - weight) : weight; };
    // The body leaves half the turn to the head when the head takes part.
    const float bodyShare = body * ((neck || headT) && head > 0 ? 0.5f : 1.0f);
    const float sb = split(bodyShare, spine && chest);
    turn(spine, sb);
    turn(chest, sb);
    const float sh = split(head, neck && headT);
    turn(neck, sh);
    turn(headT, sh);
    if (eyes > 0) {
        for (const Ref<Transform>& e : self.eyeBones) {
            Transform* eye = e.Get();
            if (!eye) continue;
            const Vec3 d = aim - eye->Position();
            if (glm::length(d) < 1e-5f) continue;
            // look is not updated here, so every eye turns from the direction the head ended up
            // with and not from another eye's.
            const Quat part = math::Slerp(Quat(1, 0, 0, 0), FromTo(look, glm::normalize(d), up), eyes);
            eye->SetRotation(glm::normalize(part * eye->Rotation()));
        }
    }
}

void Animator::Runtime::Dispatch() {
    if (fired.empty()) return;
    std::vector<Fired> batch;
    // Swapped out first, so events queued while handlers run wait for the next call instead of
    // changing the list being walked.
    batch.swap(fired);
    for (const Fired& f : batch) {
        const AnimationEvent& ev = f.clip->Events()[f.event];
        bool handled = false;
        // Handlers may add handlers; new ones join from the next event on.
        for (size_t i = 0; i < handlers.size(); ++i) {
            if (handlers[i].id != ev.handlerId) continue;
            if (handlers[i].owned && !handlers[i].owner) continue;
            handled = true;
            // Called through a copy, because a handler that adds another may reallocate the vector
            // holding this one.
            auto call = handlers[i].call;
            try {
                call(ev);
            } catch (const std::exception& e) {
                Log::Error(Who() + ": event handler \"" + ev.handler + "\" failed: " + e.what());
            } catch (...) {
                Log::Error(Who() + ": event handler \"" + ev.handler + "\" failed");
            }
        }
        if (!handled && std::find(warnedHandlers.begin(), warnedHandlers.end(), ev.handlerId) == warnedHandlers.end()) {
            warnedHandlers.push_back(ev.handlerId);
            Log::Warning(Who() + ": no handler for event \"" + ev.handler + "\" of clip \"" + f.clip->Name() + "\"");
        }
    }
    // Removed only after the loops, which walk handlers by index.
    std::erase_if(handlers, [](const Handler& h) { return h.owned && !h.owner; });
}

}  // namespace platform
