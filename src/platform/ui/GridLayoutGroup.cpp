/*
 * Arranges the active children as a grid of equal cells and registers the settings that steer it
 * by name. ApplyLayout runs in one pass: it finds how many columns and rows are allowed, reduces
 * that to the ones the children use, aligns that block within the padding, then places each child
 * by its index. Nothing is kept between passes, so a changed setting takes effect at the next
 * ApplyLayout.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEnumNames.h"

namespace platform {

// Names are listed in enumerator order. The assert catches a changed count but not two swapped
// names.
template <>
struct EnumNames<GridLayoutGroup::Corner> {
    static constexpr std::array<const char*, 4> names{"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
    static_assert(names.size() == static_cast<size_t>(GridLayoutGroup::Corner::COUNT));
};
template <>
struct EnumNames<GridLayoutGroup::StartAxis> {
    static constexpr std::array<const char*, 2> names{"Horizontal", "Vertical"};
    static_assert(names.size() == static_cast<size_t>(GridLayoutGroup::StartAxis::COUNT));
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
    static constexpr std::array<const char*, 3> names{"Flexible", "FixedColumnCount", "FixedRowCount"};
    static_assert(names.size() == static_cast<size_t>(GridLayoutGroup::Constraint::COUNT));
};

void GridLayoutGroup::Fields(FieldSink& f) {
    f("padding", &GridLayoutGroup::padding);
    f("cellSize", &GridLayoutGroup::cellSize);
    f("spacing", &GridLayoutGroup::spacing);
    f("startCorner", &GridLayoutGroup::startCorner);
    f("startAxis", &GridLayoutGroup::startAxis);
    f("childAlignment", &GridLayoutGroup::childAlignment);
    f("constraint", &GridLayoutGroup::constraint);
    f("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::Awake() { EnsureRectTransform(GetSceneObject()); }

// Does nothing without a RectTransform or children. A count of zero must stop here, because the
// clamps and divisions below need at least one child.
void GridLayoutGroup::ApplyLayout() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    const std::vector<RectTransform*> children = layout::Children(GetSceneObject());
    const int count = static_cast<int>(children.size());
    if (count == 0) return;
    const Vec2 size = self->Size();

    // Adding one spacing to the free length accounts for n cells having n - 1 gaps: width 320,
    // cell 100 and spacing 10 give 330 / 110 = 3. A step of zero or less would break the division,
    // so it means no limit and the child count caps it later.
    auto flexible = [&](int axis) {
        const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
        const float step = cellSize[axis] + spacing[axis];
        if (step <= 0) return INT_MAX;
        return std::max(1, static_cast<int>(std::floor((size[axis] - pad + spacing[axis] + 0.001f) / step)));
    };
    const int fixed = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cellsX = fixed;
            cellsY = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsX) - 0.001f));
            break;
        case Constraint::FixedRowCount:
            cellsY = fixed;
            cellsX = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellsY) - 0.001f));
            break;
        default:
            cellsX = flexible(0);
            cellsY = flexible(1);
            break;
    }

    // The enumerator order encodes the corner: odd values are on the right, values from 2 up are
    // at the bottom.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
    // Shrinks the grid to the cells in use, so that alignment ignores empty ones. With 5 children,
    // a fixed row count of 4 and a horizontal start axis, cellsX is 2 and actualY drops from 4 to
    // 3.
    if (startAxis == StartAxis::Horizontal) {
        perMainAxis = std::min(cellsX, count);
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, ceilDiv(count, perMainAxis));
    } else {
        perMainAxis = std::min(cellsY, count);
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, ceilDiv(count, perMainAxis));
    }

    const Vec2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    const float startX =
        static_cast<float>(padding.left) +
        (size.x - required.x - static_cast<float>(padding.Horizontal())) * AnchorFractionX(childAlignment);
    const float startY =
        static_cast<float>(padding.top) +
        (size.y - required.y - static_cast<float>(padding.Vertical())) * AnchorFractionFromTop(childAlignment);

    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == StartAxis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index for right or lower corners. If fewer rows fit than are needed, y goes
        // negative here and the surplus runs out past the top.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        layout::SetChildAlongAxis(*children[i], 0, startX + (cellSize.x + spacing.x) * static_cast<float>(x),
                                  cellSize.x);
        layout::SetChildAlongAxis(*children[i], 1, startY + (cellSize.y + spacing.y) * static_cast<float>(y),
                                  cellSize.y);
    }
}

}  // namespace platform
