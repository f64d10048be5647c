#pragma once
// The car the character rides: knows its seat, end point and landing point, shows its meshes
// 1 s after its first frame, and throws the character out with a back-flip jump at the end of
// the ride. The ride itself is driven by the CAR command of a trigger zone.
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Renderer;
class RigidBody;
class SceneObject;
class Transform;
}  // namespace platform

// Stops a body that a jump tween carries from building up velocity of its own.
void HoldStill(platform::RigidBody* body);

class VehicleCar : public platform::Component {
public:
    platform::Ref<platform::SceneObject> endDestination;  // the ride tween's end point (world)
    platform::Ref<platform::Transform> playerHolder;      // the seat the character is parented to
    platform::Ref<platform::SceneObject> playerLands;     // where the dismount jump lands
    std::vector<platform::Ref<platform::Renderer>> r;     // meshes switched on 1 s after the first frame
    std::vector<platform::Ref<platform::SceneObject>> wheel = std::vector<platform::Ref<platform::SceneObject>>(4);
    platform::Ref<platform::Animator> anim;  // plays "Wheel" when the ride starts

    static void Fields(platform::FieldSink& f);
    void Start() override;

    // The dismount: a 1 s back-flip jump to playerLands; the character is a root object again
    // only when the jump lands. Nothing happens when the run was lost during the ride.
    void StopCar();
    platform::Task StartsTask();
};
