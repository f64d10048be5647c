#pragma once
// The renderer of animated figures. A type of its own (not a MeshRenderer) because game code
// treats the two differently. A mesh with a skin is drawn deformed by its bones: "bones" in the
// order of the skin's joints, or, when that list is empty, the transforms named like the joints
// under "rootBone" (the renderer's root object when unset), so the animator and the ragdoll,
// which move those transforms, move the mesh. A mesh without a skin, or whose bones are not all
// found, is drawn rigid at the renderer's own transform, like a MeshRenderer (figures built from
// parts put such renderers on the bones).
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Culling.h"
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

    // The matrices the mesh's skin is drawn with now: each bone's world matrix times its
    // inverse bind matrix. Empty when the mesh is drawn rigid (logged once when bones are
    // missing or there are more joints than the GPU draws).
    std::vector<Mat4> JointMatrices();
    // Where the mesh lies now in world space: around the boxes of its joints as the bones place
    // them, or around the mesh at the renderer's transform when it is drawn rigid.
    BoundingBox WorldBounds();

private:
    // Finds the bones for the mesh's skin (once per mesh version); false when drawn rigid.
    bool Bind();
    const Mesh* boundMesh_ = nullptr;
    uint64_t boundVersion_ = 0;
    std::vector<Ref<Transform>> bound_;  // the bones found for boundMesh_, empty when not all were
    // For each bound bone, the index of its parent among the bones before it, or -1.
    std::vector<int> boneParent_;
    std::vector<uint64_t> boneVersions_;  // scratch: each bone's WorldVersion
    std::vector<Mat4> boneWorld_;         // scratch: each bone's LocalToWorldMatrix
    // The bounds as last computed and the newest world version of the bones then: versions only
    // grow, so while no bone's is newer, every bone is placed as it was.
    BoundingBox bounds_;
    uint64_t boundsVersion_ = ~0ull;
};

}  // namespace platform
