/*
 * Awake makes sure the object has a RectTransform; Fields exposes the one setting.
 */
#include "platform/ui/Mask.h"

#include "platform/scene/FieldCodec.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Mask::Fields(FieldSink& f) { f("showMaskGraphic", &Mask::showMaskGraphic); }
void Mask::Awake() { EnsureRectTransform(GetSceneObject()); }

}  // namespace platform
