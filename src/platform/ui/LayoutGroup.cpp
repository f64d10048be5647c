/*
 * Lines up a parent's active children in one row or column. PlaceInLine gathers them, measures the
 * whole line, then gives each child to SetChildAlongAxis once per axis. Offsets run from the left
 * or top edge, so a larger value on axis 1 lies further down.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform::layout {

std::vector<RectTransform*> Children(const SceneObject& parent) {
    std::vector<RectTransform*> out;
    for (const auto& child : parent.Children())
        if (child->ActiveSelf())
            if (auto* rt = child->GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, child.SizeDelta()[axis]);
}

void PlaceInLine(RectTransform& self, int axis, const RectOffset& padding, float spacing, TextAnchor alignment) {
    const std::vector<RectTransform*> children = Children(self.GetSceneObject());
    if (children.empty()) return;
    const int cross = 1 - axis;
    const Vec2 size = self.Size();
    const float lead[2] = {static_cast<float>(padding.left), static_cast<float>(padding.top)};
    const float inner[2] = {size.x - static_cast<float>(padding.Horizontal()),
                            size.y - static_cast<float>(padding.Vertical())};
    const float align[2] = {AnchorFractionX(alignment), AnchorFractionFromTop(alignment)};
    // Gaps lie only between children; the early return above keeps the unsigned size() - 1 from
    // wrapping.
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* c : children) total += c->SizeDelta()[axis];
    // With an inner width of 300, two children of 100, spacing 10 and an align fraction of 0.5,
    // total is 210 and the children start at 45 and 155.
    float pos = lead[axis] + (inner[axis] - total) * align[axis];
    for (RectTransform* c : children) {
        const float extent = c->SizeDelta()[axis];
        const float crossExtent = c->SizeDelta()[cross];
        SetChildAlongAxis(*c, axis, pos, extent);
        SetChildAlongAxis(*c, cross, lead[cross] + (inner[cross] - crossExtent) * align[cross], crossExtent);
        pos += extent + spacing;
    }
}

}  // namespace platform::layout
