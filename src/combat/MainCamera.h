#pragma once
// The follow camera on the main camera.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Transform;
}  // namespace platform

class MainCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> target;
    static void Fields(platform::FieldSink& f);
    void SetTarget(platform::Transform* t);
};
