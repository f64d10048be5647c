/*
 * Keeps the rotation a bone rests at and puts it back on request. Save has to run while the bone
 * is still in its rest pose, because Reset restores whatever rotation Save read.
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

void UpperBody::Save() {
    SceneObject* bone = part.Get();
    // Without a bone saved_ stays false and a preset initRotation is kept.
    if (!bone) return;
    initRotation = bone->GetTransform().EulerAngles();
    restLocal_ = bone->GetTransform().LocalRotation();
    saved_ = true;
}

void UpperBody::Reset() {
    SceneObject* bone = part.Get();
    if (!bone) return;
    if (saved_)
        bone->GetTransform().SetLocalRotation(restLocal_);
    else
        bone->GetTransform().SetEulerAngles(initRotation);
}
