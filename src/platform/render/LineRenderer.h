#pragma once
// A polyline drawn as camera-facing strips of constant width and one colour, unlit. Points are
// in world space, or in the object's local space when useWorldSpace is false. Fewer than two
// points draw nothing. A halo wider than the line is drawn under it, so that the line reads
// against a ground of its own colour.
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

namespace platform {

class FieldSink;

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    float width = 0.05f;  // world units
    Color color{1, 0, 0, 1};
    bool useWorldSpace = true;
    float haloWidth = 0;  // world units, the halo's full width; none unless wider than width
    Color haloColor{0, 0, 0, 0.6f};

    static void Fields(FieldSink& f);

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // Grows with zero points or drops points from the end; negative counts read as 0.
    void SetPositionCount(int count);
    // Out-of-range indices are logged and ignored (GetPosition returns zero).
    void SetPosition(int index, const Vec3& position);
    Vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vec3>& points) { positions = points; }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
};

}  // namespace platform
