/*
 * Names the mesh, material and shadow switch of a mesh renderer as its stored fields.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void MeshRenderer::Fields(FieldSink& f) {
    f("mesh", &MeshRenderer::mesh);
    f("material", &MeshRenderer::material);
    f("castShadows", &MeshRenderer::castShadows);
}

}  // namespace platform
