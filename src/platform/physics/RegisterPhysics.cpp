/*
 * Ties each physics component class to the string that names it in the component registry.
 * Templates find components by these strings, so changing one cuts off every template still using
 * the old name.
 */
#include "platform/physics/RegisterPhysics.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<RigidBody>("RigidBody");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<CharacterJoint>("CharacterJoint");
}

}  // namespace platform
