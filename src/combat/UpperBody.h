#pragma once
// The character's upper-body bone and the rotation it rests at, restored when an aim ends.
#include "platform/math/Math.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

class UpperBody {
public:
    platform::Ref<platform::SceneObject> part;
    platform::Vec3 initRotation{0.0f};  // world Euler angles, degrees

    UpperBody() = default;
    UpperBody(platform::SceneObject* bone, const platform::Vec3& initialRotation);

    static void Fields(platform::FieldSink& f);
    // Saves the bone's rotation now as its rest: initRotation in world terms, and the rotation
    // relative to its parent that Reset restores.
    void Save();
    // Puts the bone back at its rest. Once saved, relative to its parent: a world rotation kept
    // from the start of the run would twist the body on a mirrored pass, and tilt every later
    // aim by the pitch the character had then. A rest only given (initRotation preset) is a
    // world rotation.
    void Reset();

private:
    platform::Quat restLocal_{1.0f, 0.0f, 0.0f, 0.0f};
    bool saved_ = false;
};
