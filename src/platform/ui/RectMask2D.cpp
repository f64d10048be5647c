/*
 * Adds a RectTransform on Awake when the object has none.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/ui/RectTransform.h"

namespace platform {

void RectMask2D::Awake() { EnsureRectTransform(GetSceneObject()); }

}  // namespace platform
