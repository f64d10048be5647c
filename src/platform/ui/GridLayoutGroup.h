#pragma once
// Lays the active children out in a grid of equal cells inside the own rectangle: cell
// size, spacing, padding, start corner and axis, child alignment, and a flexible or fixed
// column / row count. Flexible columns = max(1, floor((width - padding + spacing.x + 0.001)
// / (cell.x + spacing.x))). Children get top-left anchors and the cell size.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UITypes.h"

namespace platform {

class FieldSink;

class GridLayoutGroup : public Component, public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight, COUNT };
    enum class StartAxis { Horizontal, Vertical, COUNT };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount, COUNT };

    RectOffset padding;
    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void ApplyLayout() override;
    void Awake() override;

    static void Fields(FieldSink& f);
};

}  // namespace platform
