#pragma once
// The renderer of animated figures. A type of its own (not a MeshRenderer) because game code
// treats the two differently. It keeps its bones for reference and draws its mesh at its own
// transform, like a MeshRenderer; figures built from parts put renderers on the bones instead.
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Object.h"

namespace platform {

class FieldSink;
class Mesh;
class Transform;

class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    Material material;
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;
    bool castShadows = true;

    Material* GetMaterial() override { return &material; }
    static void Fields(FieldSink& f);
};

}  // namespace platform
