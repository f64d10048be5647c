/*
 * Remembers a bone with its starting angles and turns it back to them on request.
 */
#include "combat/UpperBody.h"

#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

UpperBody::UpperBody(SceneObject* bone, const Vec3& initialRotation) : part(bone), initRotation(initialRotation) {}

void UpperBody::Fields(FieldSink& f) {
    f("part", &UpperBody::part);
    f("initRotation", &UpperBody::initRotation);
}

// Does nothing once the bone is gone; position is not restored.
void UpperBody::Reset() {
    if (SceneObject* bone = part.Get()) bone->GetTransform().SetEulerAngles(initRotation);
}
