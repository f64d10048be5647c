/*
 * Registers the stored fields and works out the mesh's world box on request, cached until an input
 * changes.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

namespace platform {

void MeshRenderer::Fields(FieldSink& f) {
    f("mesh", &MeshRenderer::mesh);
    f("material", &MeshRenderer::material);
    f("castShadows", &MeshRenderer::castShadows);
}

BoundingBox MeshRenderer::WorldBounds() {
    if (!mesh) return {};
    const uint64_t stamp = GetTransform().WorldVersion();
    const Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
    // Comparing the box by value also catches a swapped mesh or new geometry, neither of which
    // moves the transform's version.
    if (stamp != boundsStamp_ || lo != localMin_ || hi != localMax_) {
        bounds_ = BoundingBox::Around(lo, hi, GetTransform().LocalToWorldMatrix());
        boundsStamp_ = stamp;
        localMin_ = lo;
        localMax_ = hi;
    }
    return bounds_;
}

}  // namespace platform
