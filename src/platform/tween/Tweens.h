#pragma once
// Creating tweens on the current engine's TweenManager, and killing or asking about them by
// target. The transform creators target the Transform they animate, so Kill(transform) stops
// them; killing by the scene object does not. Other modules build their tweens on To() with
// their own getter and setter, then SetTarget(theirComponent).
#include <concepts>
#include <functional>
#include <type_traits>

#include "platform/math/Math.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace platform {

class Transform;

// How a rotation given in Euler degrees turns. Fast: the shorter way on each axis (targets
// above 360 wrap, negatives are kept). FastBeyond360: the plain difference (0 to 720 spins
// twice). A relative rotation always turns by the given angles.
enum class RotateMode { Fast, FastBeyond360 };

template <class V>
concept TweenValue = std::same_as<V, float> || std::same_as<V, Vec2> || std::same_as<V, Vec3> ||
    std::same_as<V, Vec4> || std::same_as<V, Color> || std::same_as<V, Quat>;

class Tweens {
public:
    // Reads the start through `getter` when the tween starts and writes through `setter` each
    // pass. Quaternions interpolate by slerp (clamped: no overshoot). Without an engine, or
    // with an empty getter or setter, returns an empty handle (logged).
    template <TweenValue V>
    static TweenHandle To(std::type_identity_t<std::function<V()>> getter,
                          std::type_identity_t<std::function<void(const V&)>> setter, const V& end,
                          float durationSeconds);

    // World position.
    static TweenHandle Move(Transform* transform, const Vec3& end, float durationSeconds, bool snapping = false);
    static TweenHandle MoveX(Transform* transform, float end, float durationSeconds, bool snapping = false);
    static TweenHandle MoveY(Transform* transform, float end, float durationSeconds, bool snapping = false);
    static TweenHandle MoveZ(Transform* transform, float end, float durationSeconds, bool snapping = false);
    static TweenHandle LocalMove(Transform* transform, const Vec3& end, float durationSeconds, bool snapping = false);
    static TweenHandle LocalMoveX(Transform* transform, float end, float durationSeconds, bool snapping = false);
    static TweenHandle LocalMoveY(Transform* transform, float end, float durationSeconds, bool snapping = false);
    static TweenHandle LocalMoveZ(Transform* transform, float end, float durationSeconds, bool snapping = false);

    // numJumps hops (at least 1) of `power` above the straight path to the world position
    // `end`. A sequence eased OutQuad unless the caller sets another ease on it; snapping
    // rounds the path, not the hop.
    static SequenceHandle Jump(Transform* transform, const Vec3& end, float power, int numJumps, float durationSeconds,
                               bool snapping = false);
    static SequenceHandle LocalJump(Transform* transform, const Vec3& end, float power, int numJumps,
                                    float durationSeconds, bool snapping = false);

    // World rotation to Euler degrees.
    static TweenHandle Rotate(Transform* transform, const Vec3& eulerDegrees, float durationSeconds,
                              RotateMode mode = RotateMode::Fast);
    static TweenHandle LocalRotate(Transform* transform, const Vec3& eulerDegrees, float durationSeconds,
                                   RotateMode mode = RotateMode::Fast);
    // To a rotation along the shortest arc.
    static TweenHandle RotateQuaternion(Transform* transform, const Quat& end, float durationSeconds);
    static TweenHandle LocalRotateQuaternion(Transform* transform, const Quat& end, float durationSeconds);
    // Turns to face a world point; the facing is worked out when the tween starts.
    static TweenHandle LookAt(Transform* transform, const Vec3& worldPoint, float durationSeconds,
                              const Vec3& up = Vec3(0, 1, 0));

    // Local scale.
    static TweenHandle Scale(Transform* transform, const Vec3& end, float durationSeconds);
    static TweenHandle Scale(Transform* transform, float uniformEnd, float durationSeconds);
    static TweenHandle ScaleX(Transform* transform, float end, float durationSeconds);
    static TweenHandle ScaleY(Transform* transform, float end, float durationSeconds);
    static TweenHandle ScaleZ(Transform* transform, float end, float durationSeconds);

    // Shakes the local position / local scale / local Euler angles towards `punch` and back,
    // vibrato swings per second, elasticity 0..1; ends where it started. The tween's ease is
    // not used (each swing eases out).
    static TweenHandle PunchPosition(Transform* transform, const Vec3& punch, float durationSeconds, int vibrato = 10,
                                     float elasticity = 1, bool snapping = false);
    static TweenHandle PunchScale(Transform* transform, const Vec3& punch, float durationSeconds, int vibrato = 10,
                                  float elasticity = 1);
    static TweenHandle PunchRotation(Transform* transform, const Vec3& punch, float durationSeconds, int vibrato = 10,
                                     float elasticity = 1);

    // An empty sequence; fill it before the next tween pass.
    static SequenceHandle Sequence();

    // Every tween whose target or id is `targetOrId`; see TweenManager::Kill.
    static int Kill(const void* targetOrId, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* targetOrId);
    static int ActiveCount();
};

}  // namespace platform
