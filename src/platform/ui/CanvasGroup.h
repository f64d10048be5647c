#pragma once
// Group settings for a UI subtree: an alpha multiplied into everything drawn below, and
// whether the subtree takes input (interactable) and is hit by pointer rays (blocksRaycasts).
// Nested groups combine unless ignoreParentGroups is set.
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
class SceneObject;

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }

    // The combined interactable flag of the enabled groups on `object` and its ancestors.
    static bool GroupsAllowInteraction(const SceneObject& object);

    static void Fields(FieldSink& f);
};

}  // namespace platform
