#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

namespace platform {

void TrailRenderer::Fields(FieldSink& f) {
    f("time", &TrailRenderer::time);
    f("startWidth", &TrailRenderer::startWidth);
    f("endWidth", &TrailRenderer::endWidth);
    f("startColor", &TrailRenderer::startColor);
    f("endColor", &TrailRenderer::endColor);
    f("minVertexDistance", &TrailRenderer::minVertexDistance);
    f("useUnscaledTime", &TrailRenderer::useUnscaledTime);
}

void TrailRenderer::OnEnable() {
    // A trail switched back on starts where the object is, not where it was hidden.
    points_.clear();
}

void TrailRenderer::Record(float deltaSeconds) {
    const float dt = deltaSeconds > 0 ? deltaSeconds : 0.0f;
    const float life = std::max(time, 0.0f);
    for (Point& p : points_) p.age += dt;
    // The newest point always stays: it anchors the ribbon at the object.
    while (points_.size() > 1 && points_.front().age > life) points_.erase(points_.begin());
    if (points_.size() == 1 && points_.front().age > life) points_.clear();

    const Vec3 here = GetTransform().Position();
    const float minDistance = std::max(minVertexDistance, 0.0f);
    if (points_.size() >= 2 && glm::length(here - points_[points_.size() - 2].position) < minDistance)
        points_.back() = {here, 0.0f};
    else
        points_.push_back({here, 0.0f});
    if (points_.size() > static_cast<size_t>(MAX_POINTS)) points_.erase(points_.begin());
}

}  // namespace platform
