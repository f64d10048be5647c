/*
 * Builds the concrete tweens, for plain values and for Transforms, and hands them to the current
 * engine's TweenManager. A factory checks its arguments, wraps reads and writes in a getter and a
 * setter, creates the tween, adds it (or the sequence holding it) to the manager, and returns a
 * weak handle. The manager later drives the tween: OnStartup reads the start value once, then
 * Render turns normalised time into a value and passes it to the setter. Transform tweens hold a
 * raw pointer, so their factories also call SetTarget, whose life token lets the manager drop the
 * tween once the transform is destroyed. When there is no engine or no transform the factories log
 * an error and return an empty handle, on which further setters do nothing.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace platform {
namespace {

// Arithmetic per value type. Rounding is to nearest with ties to even.
float Round(float v) { return std::nearbyint(v); }

// The generic version needs +, - and scaling by a float, and for anything but float also length()
// and indexing. A type without these operators needs its own specialisation, as Color and Quat
// have below.
template <class V>
struct Values {
    static V Add(const V& a, const V& b) { return a + b; }
    static V Sub(const V& a, const V& b) { return a - b; }
    static V Times(const V& a, float k) { return a * k; }
    // The factor e is not clamped, so a curve that overshoots extrapolates: from 10 to 20 with e =
    // 1.1 gives 21.
    static V Lerp(const V& a, const V& b, float e) { return a + (b - a) * e; }
    static V Snap(const V& v) {
        if constexpr (std::is_same_v<V, float>) {
            return Round(v);
        } else {
            V out = v;
            for (int i = 0; i < V::length(); ++i) out[i] = Round(v[i]);
            return out;
        }
    }
};

// Works channel by channel, alpha included, and clamps nothing, so an overshooting ease can
// produce channels outside the range of the two end colours.
template <>
struct Values<Color> {
    static Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static Color Sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static Color Times(const Color& a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }
    static Color Lerp(const Color& a, const Color& b, float e) { return Add(a, Times(Sub(b, a), e)); }
    static Color Snap(const Color& c) { return {Round(c.r), Round(c.g), Round(c.b), Round(c.a)}; }
};

// There is no Sub or Times here, so ValueTween must keep its calls to them inside if constexpr
// branches that are discarded for Quat; otherwise the Quat instantiation would not compile.
template <>
struct Values<Quat> {
    // Relative means "turn further by"; incremental loops are not defined for rotations.
    static Quat Add(const Quat& a, const Quat& b) { return a * b; }
    static Quat Lerp(const Quat& a, const Quat& b, float e) { return math::Slerp(a, b, e); }
    static Quat Snap(const Quat& q) { return q; }
};

// Tweens any supported value through a getter and a setter. The getter is called once, at startup;
// after that the tween computes from its stored start and end, so changes made to the value
// elsewhere in the meantime are overwritten by the next Render.
template <class V>
class ValueTween final : public Tween {
public:
    using Resolve = std::function<V(const V& start)>;
    // The end is only stored here, because a relative or resolved end depends on a start value
    // that is not read until OnStartup. That leaves time for SetRelative on the returned handle.
    ValueTween(std::function<V()> getter, std::function<void(const V&)> setter, const V& end, float duration,
               Resolve resolveEnd = {})
        : getter_(std::move(getter)), setter_(std::move(setter)), given_(end), resolveEnd_(std::move(resolveEnd)) {
        duration_ = duration;
    }

protected:
    void OnStartup() override {
        start_ = getter_();
        // A resolver takes precedence over both the given end and the relative flag. Without one,
        // a relative tween with start 2 and given 3 ends at 5, while an absolute one ends at 3.
        if (resolveEnd_)
            end_ = resolveEnd_(start_);
        else
            end_ = relative_ ? Values<V>::Add(start_, given_) : given_;
    }

    void Render(float u, int loop, bool atEnd) override {
        constexpr bool incremental = !std::is_same_v<V, Quat>;
        V v;
        // The last moment bypasses the ease, so the tween lands on the exact value even if a
        // custom curve does not reach 1. A Yoyo tween with 2 loops finishes in loop 1, which runs
        // backwards, and so lands on the start value.
        if (atEnd) {
            if (Reversed(loop))
                v = start_;
            else if (incremental && loopType_ == LoopType::Incremental && loop > 0)
                v = IncrementalBase(loop + 1);
            else
                v = end_;
        } else {
            // A backward loop mirrors time before easing, so it retraces the forward loop exactly,
            // and an ease that slows at the end starts slowly on the way back.
            const float e = EaseAt(Reversed(loop) ? 1.0f - u : u);
            if constexpr (incremental) {
                if (loopType_ == LoopType::Incremental && loop > 0) {
                    // Each loop starts where the previous one ended. With start 2 and end 5, loop
                    // 2 runs from 2 + 3 * 2 = 8 to 11, and the final branch above gives the same
                    // 11 through IncrementalBase(3).
                    const V base = IncrementalBase(loop);
                    v = Values<V>::Lerp(base, Values<V>::Add(base, Values<V>::Sub(end_, start_)), e);
                } else {
                    v = Values<V>::Lerp(start_, end_, e);
                }
            } else {
                v = Values<V>::Lerp(start_, end_, e);
            }
        }
        if (snapping_) v = Values<V>::Snap(v);
        setter_(v);
    }

private:
    // The start value after `loop` whole changes. The Quat branch is needed only so the call in
    // the atEnd part of Render compiles; that call sits behind an ordinary if whose condition is
    // false for Quat.
    V IncrementalBase(int loop) const {
        if constexpr (std::is_same_v<V, Quat>) {
            return start_;
        } else {
            return Values<V>::Add(start_, Values<V>::Times(Values<V>::Sub(end_, start_), static_cast<float>(loop)));
        }
    }

    std::function<V()> getter_;
    std::function<void(const V&)> setter_;
    V given_;
    Resolve resolveEnd_;
    // Both are meaningful only after OnStartup has run.
    V start_{};
    V end_{};
};

// Euler rotation, per-axis (see RotateMode).
class EulerTween final : public Tween {
public:
    // The pointer is not owned, and nothing in this class checks it. The creator must set the
    // transform as the tween's target so that the tween ends with it.
    EulerTween(Transform* t, bool local, const Vec3& end, float duration, RotateMode mode)
        : t_(t), local_(local), given_(end), mode_(mode) {
        duration_ = duration;
    }

protected:
    void OnStartup() override {
        start_ = local_ ? t_->LocalEulerAngles() : t_->EulerAngles();
        // A relative rotation takes the given angles as the change itself, without shortening, so
        // 720 on one axis makes two full turns in either mode.
        if (relative_) {
            change_ = given_;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            float target = given_[i];
            // Fast mode drops whole turns from targets above 360, then takes the shorter way
            // round. From 350 to 10 the raw change is -340; adding 360 makes it +20, so the axis
            // passes through 360 and finishes at 370, the same orientation as 10. A change of
            // exactly 180 is kept as it is.
            if (mode_ == RotateMode::Fast && target > 360.0f) target = std::fmod(target, 360.0f);
            float c = target - start_[i];
            if (mode_ == RotateMode::Fast && std::fabs(c) > 180.0f) c -= std::copysign(360.0f, c);
            change_[i] = c;
        }
    }

    void Render(float u, int loop, bool atEnd) override {
        float e;
        // Using exactly 0 or 1 at the end keeps the final angles independent of the ease curve.
        if (atEnd)
            e = Reversed(loop) ? 0.0f : 1.0f;
        else
            e = EaseAt(Reversed(loop) ? 1.0f - u : u);
        Vec3 base = start_;
        // Works for loop 0 too, where it adds nothing. With start 0, change 90, loop 2 and e = 0.5
        // the angle is 180 + 45 = 225.
        if (loopType_ == LoopType::Incremental) base += change_ * static_cast<float>(loop);
        Vec3 euler = base + change_ * e;
        if (snapping_) euler = Values<Vec3>::Snap(euler);
        if (local_)
            t_->SetLocalEulerAngles(euler);
        else
            t_->SetEulerAngles(euler);
    }

private:
    Transform* t_;
    bool local_;
    Vec3 given_;
    RotateMode mode_;
    Vec3 start_{0.0f};
    Vec3 change_{0.0f};
};

// The moving part of a jump: straight path (x, z linear, y eased out) plus the hops. Placed
// in a sequence whose ease maps real time onto this member's linear time.
class JumpTween final : public Tween {
public:
    JumpTween(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end, float power,
              int jumps, float duration)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), power_(power), jumps_(jumps) {
        duration_ = duration;
        ease_ = Ease::Linear;
    }

protected:
    // Read when the sequence first reaches this member, so the jump leaves from wherever the
    // transform is at that moment.
    void OnStartup() override { start_ = getter_(); }

    void Render(float u, int loop, bool atEnd) override {
        if (atEnd) {
            setter_(snapping_ ? Values<Vec3>::Snap(end_) : end_);
            return;
        }
        if (Reversed(loop)) u = 1.0f - u;
        // Each jump is two halves, one rising and one falling. With 2 jumps and u = 0.375, h is
        // 1.5, so k = 1 (the first fall) and w = 0.5, giving a hop of 1 - 0.25 = 0.75 of the
        // power.
        const int halves = 2 * jumps_;
        const float h = u * static_cast<float>(halves);
        // At u = 1, h equals `halves`, which would count as a new rising half. The clamp keeps it
        // in the last fall with w = 1, where the hop is 0.
        const int k = std::min(static_cast<int>(std::floor(h)), halves - 1);
        const float w = h - static_cast<float>(k);
        // Rising goes from 0 to 1 and slows towards the top; falling goes from 1 to 0 and speeds
        // up. The two meet at height 1 with no jump in value.
        const float hop = k % 2 == 0 ? w * (2.0f - w) : 1.0f - w * w;
        Vec3 p(start_.x + (end_.x - start_.x) * u, start_.y + (end_.y - start_.y) * Evaluate(Ease::OutQuad, u),
               start_.z + (end_.z - start_.z) * u);
        // Only the path is snapped. The hop is added afterwards so the arc stays smooth, which
        // means y is generally not a whole number until the end.
        if (snapping_) p = Values<Vec3>::Snap(p);
        p.y += power_ * hop;
        setter_(p);
    }

private:
    std::function<Vec3()> getter_;
    std::function<void(const Vec3&)> setter_;
    Vec3 end_;
    float power_;
    int jumps_;
    Vec3 start_{0.0f};
};

// Swings through waypoints start + offset_i; swing i lasts in proportion to (i + 1).
class PunchTween final : public Tween {
public:
    // Precomputes the whole swing table, which depends only on the arguments; the start value is
    // added in Render. The duration must already be non-negative, which MakePunch ensures.
    PunchTween(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& punch, float duration,
               int vibrato, float elasticity)
        : getter_(std::move(getter)), setter_(std::move(setter)) {
        duration_ = duration;
        elasticity = std::clamp(elasticity, 0.0f, 1.0f);
        // At least two swings are needed, one out and one back to the start. With vibrato 10 and
        // duration 0.5 there are 5 swings, the weights add up to 15, and the swings end at 1/15,
        // 3/15, 6/15, 10/15 and 1.
        const int n = std::max(2, static_cast<int>(std::floor(static_cast<float>(vibrato) * duration)));
        const float strength = glm::length(punch);
        float total = 0;
        for (int i = 0; i < n; ++i) total += static_cast<float>(i + 1);
        float at = 0;
        for (int i = 0; i < n; ++i) {
            // The allowed length shrinks linearly with each swing. For 5 swings the offsets are
            // the full punch, -0.8 * elasticity, 0.6, -0.4 * elasticity and 0 times the punch.
            // With elasticity 0 the backward swings stop at the start point instead of passing it.
            const float sigma = strength * (1.0f - static_cast<float>(i) / static_cast<float>(n));
            Vec3 offset;
            if (i == n - 1)
                offset = Vec3(0.0f);
            else if (i == 0)
                offset = punch;
            else if (i % 2 == 1)
                offset = -ClampLength(punch, sigma * elasticity);
            else
                offset = ClampLength(punch, sigma);
            at += static_cast<float>(i + 1) / total;
            // The last end is set to exactly 1 because the summed fractions can miss it by
            // rounding.
            swings_.push_back({i == n - 1 ? 1.0f : at, offset});
        }
    }

protected:
    void OnStartup() override { start_ = getter_(); }

    void Render(float u, int loop, bool atEnd) override {
        // At the end this start value is written unchanged, which is also the last waypoint, so a
        // finished punch leaves no offset behind.
        Vec3 v = start_;
        if (!atEnd) {
            if (Reversed(loop)) u = 1.0f - u;
            float begin = 0;
            Vec3 from = start_;
            for (const Swing& s : swings_) {
                // Finds the swing containing u by walking the ends in order. Accepting the last
                // swing unconditionally guarantees that some swing sets v.
                if (u <= s.end || &s == &swings_.back()) {
                    const float len = s.end - begin;
                    const float w = len > 0 ? (u - begin) / len : 1.0f;
                    const Vec3 to = start_ + s.offset;
                    // Every swing eases out on its own, slowing towards its waypoint. The tween's
                    // own ease is not consulted, so SetEase does not change a punch.
                    v = from + (to - from) * Evaluate(Ease::OutQuad, w);
                    break;
                }
                begin = s.end;
                from = start_ + s.offset;
            }
        }
        if (snapping_) v = Values<Vec3>::Snap(v);
        setter_(v);
    }

private:
    // Only shortens: a vector already within the limit comes back unchanged, and the len > 0 test
    // avoids dividing by zero.
    static Vec3 ClampLength(const Vec3& v, float maxLength) {
        const float len = glm::length(v);
        return len > maxLength && len > 0 ? v * (maxLength / len) : v;
    }
    struct Swing {
        float end;  // normalised time where the swing reaches its waypoint
        Vec3 offset;
    };
    std::function<Vec3()> getter_;
    std::function<void(const Vec3&)> setter_;
    std::vector<Swing> swings_;
    Vec3 start_{0.0f};
};

// The returned manager belongs to the engine and is only borrowed for the call. `who` names the
// public function in the log.
TweenManager* Manager(const char* who) {
    if (Engine* e = Engine::Current()) return &e->Tweens();
    Log::Error(std::string(who) + ": no engine is running");
    return nullptr;
}

// The test is written as >= so that NaN, for which every comparison is false, also falls through
// to the warning and becomes 0.
float CheckedDuration(float seconds, const char* who) {
    if (seconds >= 0) return seconds;
    Log::Warning(std::string(who) + ": a negative or invalid duration is taken as 0");
    return 0;
}

bool HasTransform(const Transform* t, const char* who) {
    if (t) return true;
    Log::Error(std::string(who) + ": no transform to tween");
    return false;
}

// The manager keeps the tween alive through its own shared pointer, so callers may drop theirs and
// return just a weak handle. Nothing runs inside Add, so settings applied right after it still
// precede the first step.
template <class T>
std::shared_ptr<T> Launch(TweenManager& m, std::shared_ptr<T> tween) {
    m.Add(tween);
    return tween;
}

TweenHandle Axis(Transform* t, bool local, int axis, float end, float duration, bool snapping, const char* who) {
    if (!HasTransform(t, who)) return {};
    auto get = [t, local, axis] { return (local ? t->LocalPosition() : t->Position())[axis]; };
    auto set = [t, local, axis](const float& v) {
        // Rereads the whole position on every write and replaces one component, so tweens on
        // different axes of the same transform can run together without undoing each other.
        Vec3 p = local ? t->LocalPosition() : t->Position();
        p[axis] = v;
        if (local)
            t->SetLocalPosition(p);
        else
            t->SetPosition(p);
    };
    return Tweens::To<float>(get, set, end, duration).SetTarget(t).SetSnapping(snapping);
}

TweenHandle ScaleAxis(Transform* t, int axis, float end, float duration, const char* who) {
    if (!HasTransform(t, who)) return {};
    auto get = [t, axis] { return t->LocalScale()[axis]; };
    auto set = [t, axis](const float& v) {
        Vec3 s = t->LocalScale();
        s[axis] = v;
        t->SetLocalScale(s);
    };
    // As in Axis, the setter touches one component only, and SetTarget ties the raw pointer in the
    // lambdas to the transform's lifetime.
    return Tweens::To<float>(get, set, end, duration).SetTarget(t);
}

SequenceHandle MakeJump(Transform* t, bool local, const Vec3& end, float power, int jumps, float duration,
                        bool snapping, const char* who) {
    if (!HasTransform(t, who)) return {};
    TweenManager* m = Manager(who);
    if (!m) return {};
    if (jumps < 1) {
        Log::Warning(std::string(who) + ": at least one jump; taking 1");
        jumps = 1;
    }
    duration = CheckedDuration(duration, who);
    auto get = [t, local] { return local ? t->LocalPosition() : t->Position(); };
    auto set = [t, local](const Vec3& p) {
        if (local)
            t->SetLocalPosition(p);
        else
            t->SetPosition(p);
    };
    auto member = std::make_shared<JumpTween>(get, set, end, power, jumps, duration);
    // The member is not added to the manager; the sequence owns it. Snapping has to be set on the
    // member, since that is what writes the position.
    TweenHandle(member).SetTarget(t).SetSnapping(snapping);
    auto sequence = Launch(*m, std::make_shared<SequenceTween>());
    sequence->Append(member);
    // The sequence needs the target as well, because the manager skips sequence members when it
    // looks for tweens to kill by target. Its ease shapes the pace of the whole jump, since the
    // member uses its time directly.
    return SequenceHandle(sequence).SetTarget(t).SetEase(Ease::OutQuad);
}

TweenHandle MakePunch(Transform* t, std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& punch,
                      float duration, int vibrato, float elasticity, const char* who) {
    if (!HasTransform(t, who)) return {};
    TweenManager* m = Manager(who);
    if (!m) return {};
    duration = CheckedDuration(duration, who);
    auto tween =
        Launch(*m, std::make_shared<PunchTween>(std::move(get), std::move(set), punch, duration, vibrato, elasticity));
    return TweenHandle(tween).SetTarget(t);
}

}  // namespace

// The type_identity_t wrappers keep the compiler from deducing V from the callables, so lambdas
// convert to std::function and V comes from `end` or is named explicitly. Engine and duration
// messages read "Tweens::To" even when a shortcut such as Move made the call.
template <TweenValue V>
TweenHandle Tweens::To(std::type_identity_t<std::function<V()>> getter,
                       std::type_identity_t<std::function<void(const V&)>> setter, const V& end,
                       float durationSeconds) {
    if (!getter || !setter) {
        Log::Error("Tweens::To: a getter and a setter are both needed");
        return {};
    }
    TweenManager* m = Manager("Tweens::To");
    if (!m) return {};
    const float duration = CheckedDuration(durationSeconds, "Tweens::To");
    auto tween = std::make_shared<ValueTween<V>>(std::move(getter), std::move(setter), end, duration);
    return TweenHandle(Launch(*m, std::move(tween)));
}

// The template body lives in this source file, so other files can link only against the types
// instantiated here. A further value type needs a line of its own and a matching Values
// implementation.
template TweenHandle Tweens::To<float>(std::function<float()>, std::function<void(const float&)>, const float&, float);
template TweenHandle Tweens::To<Vec2>(std::function<Vec2()>, std::function<void(const Vec2&)>, const Vec2&, float);
template TweenHandle Tweens::To<Vec3>(std::function<Vec3()>, std::function<void(const Vec3&)>, const Vec3&, float);
template TweenHandle Tweens::To<Vec4>(std::function<Vec4()>, std::function<void(const Vec4&)>, const Vec4&, float);
template TweenHandle Tweens::To<Color>(std::function<Color()>, std::function<void(const Color&)>, const Color&, float);
template TweenHandle Tweens::To<Quat>(std::function<Quat()>, std::function<void(const Quat&)>, const Quat&, float);

TweenHandle Tweens::Move(Transform* t, const Vec3& end, float duration, bool snapping) {
    // Checked here rather than left to To, which sees only the lambdas and could not tell that the
    // pointer they capture is null.
    if (!HasTransform(t, "Tweens::Move")) return {};
    return To<Vec3>([t] { return t->Position(); }, [t](const Vec3& p) { t->SetPosition(p); }, end, duration)
        .SetTarget(t)
        .SetSnapping(snapping);
}

TweenHandle Tweens::LocalMove(Transform* t, const Vec3& end, float duration, bool snapping) {
    if (!HasTransform(t, "Tweens::LocalMove")) return {};
    return To<Vec3>([t] { return t->LocalPosition(); }, [t](const Vec3& p) { t->SetLocalPosition(p); }, end, duration)
        .SetTarget(t)
        .SetSnapping(snapping);
}

TweenHandle Tweens::MoveX(Transform* t, float end, float d, bool s) {
    return Axis(t, false, 0, end, d, s, "Tweens::MoveX");
}
TweenHandle Tweens::MoveY(Transform* t, float end, float d, bool s) {
    return Axis(t, false, 1, end, d, s, "Tweens::MoveY");
}
TweenHandle Tweens::MoveZ(Transform* t, float end, float d, bool s) {
    return Axis(t, false, 2, end, d, s, "Tweens::MoveZ");
}
TweenHandle Tweens::LocalMoveX(Transform* t, float end, float d, bool s) {
    return Axis(t, true, 0, end, d, s, "Tweens::LocalMoveX");
}
TweenHandle Tweens::LocalMoveY(Transform* t, float end, float d, bool s) {
    return Axis(t, true, 1, end, d, s, "Tweens::LocalMoveY");
}
TweenHandle Tweens::LocalMoveZ(Transform* t, float end, float d, bool s) {
    return Axis(t, true, 2, end, d, s, "Tweens::LocalMoveZ");
}

SequenceHandle Tweens::Jump(Transform* t, const Vec3& end, float power, int jumps, float duration, bool snapping) {
    return MakeJump(t, false, end, power, jumps, duration, snapping, "Tweens::Jump");
}

SequenceHandle Tweens::LocalJump(Transform* t, const Vec3& end, float power, int jumps, float duration, bool snapping) {
    return MakeJump(t, true, end, power, jumps, duration, snapping, "Tweens::LocalJump");
}

// Creates the tween directly, since To would build a ValueTween, which has no per-axis turn rules.
static TweenHandle MakeEuler(Transform* t, bool local, const Vec3& end, float duration, RotateMode mode,
                             const char* who) {
    if (!HasTransform(t, who)) return {};
    TweenManager* m = Manager(who);
    if (!m) return {};
    auto tween = std::make_shared<EulerTween>(t, local, end, CheckedDuration(duration, who), mode);
    m->Add(tween);
    return TweenHandle(tween).SetTarget(t);
}

TweenHandle Tweens::Rotate(Transform* t, const Vec3& euler, float duration, RotateMode mode) {
    return MakeEuler(t, false, euler, duration, mode, "Tweens::Rotate");
}

TweenHandle Tweens::LocalRotate(Transform* t, const Vec3& euler, float duration, RotateMode mode) {
    return MakeEuler(t, true, euler, duration, mode, "Tweens::LocalRotate");
}

TweenHandle Tweens::RotateQuaternion(Transform* t, const Quat& end, float duration) {
    if (!HasTransform(t, "Tweens::RotateQuaternion")) return {};
    // Interpolates with Slerp between two orientations, so whole extra turns cannot be expressed;
    // Rotate with a mode other than Fast, or a relative Rotate, keeps them.
    return To<Quat>([t] { return t->Rotation(); }, [t](const Quat& q) { t->SetRotation(q); }, end, duration)
        .SetTarget(t);
}

TweenHandle Tweens::LocalRotateQuaternion(Transform* t, const Quat& end, float duration) {
    if (!HasTransform(t, "Tweens::LocalRotateQuaternion")) return {};
    return To<Quat>([t] { return t->LocalRotation(); }, [t](const Quat& q) { t->SetLocalRotation(q); }, end, duration)
        .SetTarget(t);
}

TweenHandle Tweens::LookAt(Transform* t, const Vec3& point, float duration, const Vec3& up) {
    const char* who = "Tweens::LookAt";
    if (!HasTransform(t, who)) return {};
    TweenManager* m = Manager(who);
    if (!m) return {};
    // The facing is worked out once at startup, from the transform's position after any delay.
    // Movement during the tween does not change the end rotation, and because a resolver is
    // present SetRelative has no effect.
    auto facing = [t, point, up](const Quat&) { return math::LookRotation(point - t->Position(), up); };
    auto tween =
        std::make_shared<ValueTween<Quat>>([t] { return t->Rotation(); }, [t](const Quat& q) { t->SetRotation(q); },
                                           Quat(1, 0, 0, 0), CheckedDuration(duration, who), facing);
    m->Add(tween);
    return TweenHandle(tween).SetTarget(t);
}

TweenHandle Tweens::Scale(Transform* t, const Vec3& end, float duration) {
    if (!HasTransform(t, "Tweens::Scale")) return {};
    return To<Vec3>([t] { return t->LocalScale(); }, [t](const Vec3& s) { t->SetLocalScale(s); }, end, duration)
        .SetTarget(t);
}

// Uses the same factor on all three axes.
TweenHandle Tweens::Scale(Transform* t, float end, float duration) { return Scale(t, Vec3(end), duration); }
TweenHandle Tweens::ScaleX(Transform* t, float end, float d) { return ScaleAxis(t, 0, end, d, "Tweens::ScaleX"); }
TweenHandle Tweens::ScaleY(Transform* t, float end, float d) { return ScaleAxis(t, 1, end, d, "Tweens::ScaleY"); }
TweenHandle Tweens::ScaleZ(Transform* t, float end, float d) { return ScaleAxis(t, 2, end, d, "Tweens::ScaleZ"); }

TweenHandle Tweens::PunchPosition(Transform* t, const Vec3& punch, float duration, int vibrato, float elasticity,
                                  bool snapping) {
    return MakePunch(
               t, [t] { return t->LocalPosition(); }, [t](const Vec3& p) { t->SetLocalPosition(p); }, punch, duration,
               vibrato, elasticity, "Tweens::PunchPosition")
        .SetSnapping(snapping);
}

TweenHandle Tweens::PunchScale(Transform* t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return MakePunch(
        t, [t] { return t->LocalScale(); }, [t](const Vec3& s) { t->SetLocalScale(s); }, punch, duration, vibrato,
        elasticity, "Tweens::PunchScale");
}

// The punch is a set of Euler angles added to the local ones, axis by axis, and not a combined
// rotation.
TweenHandle Tweens::PunchRotation(Transform* t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return MakePunch(
        t, [t] { return t->LocalEulerAngles(); }, [t](const Vec3& e) { t->SetLocalEulerAngles(e); }, punch, duration,
        vibrato, elasticity, "Tweens::PunchRotation");
}

// The sequence is added to the manager while still empty; members are appended through the
// returned handle.
SequenceHandle Tweens::Sequence() {
    TweenManager* m = Manager("Tweens::Sequence");
    if (!m) return {};
    return SequenceHandle(Launch(*m, std::make_shared<SequenceTween>()));
}

// Returns the number killed, which is 0 for a null identity. Sequence members are not matched on
// their own, only through the target or id of their sequence.
int Tweens::Kill(const void* targetOrId, bool complete) {
    TweenManager* m = Manager("Tweens::Kill");
    return m ? m->Kill(targetOrId, complete) : 0;
}

int Tweens::KillAll(bool complete) {
    TweenManager* m = Manager("Tweens::KillAll");
    return m ? m->KillAll(complete) : 0;
}

// Asks for the engine directly instead of through Manager, so a query with no engine running
// answers false without logging an error. ActiveCount does the same with 0.
bool Tweens::IsTweening(const void* targetOrId) {
    Engine* e = Engine::Current();
    return e && e->Tweens().IsTweening(targetOrId);
}

int Tweens::ActiveCount() {
    Engine* e = Engine::Current();
    return e ? e->Tweens().ActiveCount() : 0;
}

}  // namespace platform
