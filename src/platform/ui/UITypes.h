#pragma once
// Small value types shared by the UI components: rectangles, paddings and the nine-way
// anchor used for text alignment and layout-group child alignment.
#include <algorithm>

#include "platform/math/Math.h"

namespace platform {

class FieldSink;

// Axis-aligned rectangle; y grows upwards like the screen.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    // Edges inclusive.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Empty (zero size) when the two do not overlap.
    Rect Intersect(const Rect& o) const {
        Vec2 lo = glm::max(Min(), o.Min());
        Vec2 hi = glm::max(lo, glm::min(Max(), o.Max()));
        return MinMax(lo, hi);
    }
    bool operator==(const Rect&) const = default;
};

// Inner margins of a layout group, in UI units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    static void Fields(FieldSink& f);
};

// Row-major: upper, middle, lower × left, center, right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
    COUNT
};

// 0, 0.5 or 1 along x (left to right) and along y from the top (upper to lower).
inline float AnchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float AnchorFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace platform
