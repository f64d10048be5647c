#pragma once
// What the UI system's pre-render layout pass calls on layout components (grid, rows,
// columns): place the active children inside the own rectangle. Children placed by a group
// get top-left anchors; their positions are only current after the pass (or ApplyLayout).
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform {

class RectTransform;
class SceneObject;

class LayoutGroup {
public:
    virtual ~LayoutGroup() = default;
    virtual void ApplyLayout() = 0;
};

namespace layout {

// Active children that have a RectTransform, in child order.
std::vector<RectTransform*> Children(const SceneObject& parent);
// Places `child` along one axis: `pos` is the distance of its leading edge from the
// parent's left (axis 0) or top (axis 1) edge, `size` its extent; anchors go to the top-left.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
// Same, keeping the child's own size on that axis.
void SetChildAlongAxis(RectTransform& child, int axis, float pos);
// A row (axis 0) or column (axis 1) of the active children at their own sizes, separated
// by `spacing`, the whole line aligned inside the padded rectangle.
void PlaceInLine(RectTransform& self, int axis, const RectOffset& padding, float spacing, TextAnchor alignment);

}  // namespace layout
}  // namespace platform
