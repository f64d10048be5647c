/*
 * Walks from an object up through its ancestors to decide whether input is allowed; nothing is
 * cached, so a changed flag counts at the next call.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

namespace platform {

void CanvasGroup::Fields(FieldSink& f) {
    f("alpha", &CanvasGroup::alpha);
    f("interactable", &CanvasGroup::interactable);
    f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            // Tested before ignoreParentGroups, so a group with that flag set can still block its
            // own subtree.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace platform
