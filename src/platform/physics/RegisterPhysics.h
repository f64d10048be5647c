#pragma once
// Registers the physics components by name, for templates.

namespace platform {

// "RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider", "CharacterJoint".
void RegisterPhysicsComponents();

}  // namespace platform
