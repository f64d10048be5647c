#pragma once
// A streak behind a moving object (tracers, thrown things): the object's world positions of
// the last `time` seconds, drawn as a camera-facing ribbon that narrows from startWidth at the
// object to endWidth at the tail and fades from startColor to endColor. Points are taken once
// per frame after LateUpdate while the object is active; a trail that stops moving shrinks to
// nothing as its points age out. Purely visual: it reads the transform and changes nothing.
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

namespace platform {

class FieldSink;

class TrailRenderer : public Renderer {
public:
    // Most points kept, whatever time and the frame rate say.
    static constexpr int MAX_POINTS = 256;

    float time = 0.1f;         // seconds a point stays
    float startWidth = 0.08f;  // world units at the object
    float endWidth = 0.0f;     // world units at the tail
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.02f;  // world units; closer points replace the newest one
    bool useUnscaledTime = false;

    struct Point {
        Vec3 position;
        float age;  // seconds
    };

    static void Fields(FieldSink& f);

    // RenderSystem: ages the points by `deltaSeconds` and adds the object's position.
    void Record(float deltaSeconds);
    const std::vector<Point>& Points() const { return points_; }
    void Clear() { points_.clear(); }

    void OnEnable() override;

private:
    std::vector<Point> points_;  // oldest first
};

}  // namespace platform
