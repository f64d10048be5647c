/*
 * Lines up a group's children along one axis through the shared layout routine, with the padding,
 * spacing and alignment registered here by name.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEnumNames.h"

namespace platform {

void VerticalLayoutGroup::Fields(FieldSink& f) {
    f("padding", &VerticalLayoutGroup::padding);
    f("spacing", &VerticalLayoutGroup::spacing);
    f("childAlignment", &VerticalLayoutGroup::childAlignment);
}

void VerticalLayoutGroup::Awake() { EnsureRectTransform(GetSceneObject()); }

void VerticalLayoutGroup::ApplyLayout() {
    // Nothing is placed while the object has no RectTransform, which Awake makes sure of.
    if (auto* self = GetComponent<RectTransform>()) layout::PlaceInLine(*self, 1, padding, spacing, childAlignment);
}

}  // namespace platform
