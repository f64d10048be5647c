/*
 * Arranges the active children in a row by passing its settings to layout::PlaceInLine with axis
 * 0; ApplyLayout does nothing if the object has no RectTransform, which Awake adds when absent.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEnumNames.h"

namespace platform {

void HorizontalLayoutGroup::Fields(FieldSink& f) {
    f("padding", &HorizontalLayoutGroup::padding);
    f("spacing", &HorizontalLayoutGroup::spacing);
    f("childAlignment", &HorizontalLayoutGroup::childAlignment);
}

void HorizontalLayoutGroup::Awake() { EnsureRectTransform(GetSceneObject()); }

void HorizontalLayoutGroup::ApplyLayout() {
    if (auto* self = GetComponent<RectTransform>()) layout::PlaceInLine(*self, 0, padding, spacing, childAlignment);
}

}  // namespace platform
