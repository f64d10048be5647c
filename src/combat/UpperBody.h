#pragma once
// The character's upper-body bone and the world rotation it rests at, restored when an aim ends.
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
    // Puts the bone back at its saved world rotation.
    void Reset();
};
