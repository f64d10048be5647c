#pragma once
// Draws a mesh (a primitive by name or a mesh asset by resource path) at its object's
// transform with one material. Stored fields: "mesh" ("Box", "Meshes/Car" or "Models/Car.glb#Body"),
// "material" ({"color", "texture", "emissive", "emissiveTexture", "transparent", "alphaCutoff",
// "doubleSided", "metallic", "roughness", "fromModel"}; see Material), "castShadows" (whether it
// darkens what lies behind it from the light).
#include <cstdint>
#include <memory>

#include "platform/render/Culling.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace platform {

class FieldSink;
class Mesh;

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    Material material;
    bool castShadows = true;

    Material* GetMaterial() override { return &material; }
    static void Fields(FieldSink& f);

    // Where the mesh lies now in world space (empty without a mesh); kept while neither the
    // transform nor the mesh's box changes.
    BoundingBox WorldBounds();

private:
    BoundingBox bounds_;
    Vec3 localMin_{0.0f}, localMax_{0.0f};  // the mesh's box bounds_ was made from
    uint64_t boundsStamp_ = ~0ull;          // the transform's world version then
};

}  // namespace platform
