#pragma once
// Draws a mesh (a primitive by name or a mesh asset by resource path) at its object's
// transform with one material. Stored fields: "mesh" ("Box", "Meshes/Car" or "Models/Car.glb#Body"),
// "material" ({"color", "texture", "emissive", "emissiveTexture", "transparent", "alphaCutoff",
// "doubleSided", "metallic", "roughness", "fromModel"}; see Material), "castShadows" (whether it
// darkens what lies behind it from the light).
#include <memory>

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
};

}  // namespace platform
