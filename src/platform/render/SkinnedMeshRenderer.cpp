/*
 * Describes the renderer's stored members to a FieldSink as pairs of a name and a member pointer,
 * which needs no instance.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

namespace platform {

void SkinnedMeshRenderer::Fields(FieldSink& f) {
    f("mesh", &SkinnedMeshRenderer::mesh);
    f("material", &SkinnedMeshRenderer::material);
    f("rootBone", &SkinnedMeshRenderer::rootBone);
    f("bones", &SkinnedMeshRenderer::bones);
    f("castShadows", &SkinnedMeshRenderer::castShadows);
}

}  // namespace platform
