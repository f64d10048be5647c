/*
 * Holds a polyline's points in one array that the setters edit by index or count, and
 * WorldPositions hands them out in world space, taking them through the object's matrix when they
 * are local.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

namespace platform {

void LineRenderer::Fields(FieldSink& f) {
    f("positions", &LineRenderer::positions);
    f("width", &LineRenderer::width);
    f("color", &LineRenderer::color);
    f("useWorldSpace", &LineRenderer::useWorldSpace);
    f("haloWidth", &LineRenderer::haloWidth);
    f("haloColor", &LineRenderer::haloColor);
}

void LineRenderer::SetPositionCount(int count) {
    // The clamp comes before the cast, because -1 turned into size_t would ask for an enormous
    // array.
    positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("LineRenderer " + GetSceneObject().Path() + ": SetPosition(" + std::to_string(index) +
                     ") outside 0.." + std::to_string(PositionCount() - 1) + " ignored");
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vec3(0.0f);
    return positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    const Mat4 m = GetTransform().LocalToWorldMatrix();
    // A w of 1 lets the matrix's translation move the point; the matrix is read once, so the whole
    // line shares one pose.
    for (const Vec3& p : positions) out.push_back(Vec3(m * Vec4(p, 1.0f)));
    return out;
}

}  // namespace platform
