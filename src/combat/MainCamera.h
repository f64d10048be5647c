#pragma once
// The follow camera: keeps the main camera a fixed distance behind the character's heading,
// 3 units further along +x, with its height following the character's smoothly.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Transform;
}  // namespace platform

class MainCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> player;
    float distance = 6;
    float heightDamping = 3;
    float rotationDamping = 0;

    static void Fields(platform::FieldSink& f);
    void LateUpdate() override;

    void SetTarget(platform::Transform* t);
};
