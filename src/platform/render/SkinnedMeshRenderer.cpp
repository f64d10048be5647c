/*
 * Works out where a skinned mesh lies from the transforms that act as its bones. Bind matches the
 * skin's joints to transforms and keeps the match for one mesh and version. JointMatrices and
 * WorldBounds both call it first and give their rigid result when it returns false. Slot i of the
 * bound list belongs to joint i of the skin, and the bones' positions are read afresh through it.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <functional>

#include "platform/log/Log.h"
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

namespace {

// Tests the object itself before its children, depth first, so among objects of the same name the
// first one reached wins.
Transform* FindNamed(Transform& t, const std::string& name) {
    if (t.GetSceneObject().Name() == name) return &t;
    for (int i = 0; i < t.ChildCount(); ++i)
        if (Transform* found = FindNamed(*t.GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace

bool SkinnedMeshRenderer::Bind() {
    const MeshSkin* skin = mesh ? mesh->Skin() : nullptr;
    if (!skin) return false;
    // The mesh and version are noted before any check can fail, so a mesh with missing bones warns
    // once, not every frame: later calls skip this block and stop at the empty test below. A new
    // mesh or version tries again.
    if (boundMesh_ != mesh.get() || boundVersion_ != mesh->Version()) {
        boundMesh_ = mesh.get();
        boundVersion_ = mesh->Version();
        bound_.clear();
        const std::string where = "SkinnedMeshRenderer on \"" + GetSceneObject().Name() + "\": " + mesh->ResourcePath();
        if (skin->joints.size() > kMaxSkinJoints) {
            Log::Warning(where + ": " + std::to_string(skin->joints.size()) + " joints, more than the " +
                         std::to_string(kMaxSkinJoints) + " drawn skinned; drawn in its bind pose");
            return false;
        }
        std::vector<Ref<Transform>> found;
        if (!bones.empty()) {
            if (bones.size() != skin->joints.size()) {
                Log::Warning(where + ": " + std::to_string(bones.size()) + " bones for " +
                             std::to_string(skin->joints.size()) + " joints; drawn in its bind pose");
                return false;
            }
            found = bones;
        } else {
            Transform* root = rootBone ? rootBone.Get() : GetTransform().Root();
            for (const std::string& name : skin->joints) {
                Transform* t = FindNamed(*root, name);
                if (!t) {
                    Log::Warning(where + ": no bone named \"" + name + "\"; drawn in its bind pose");
                    return false;
                }
                found.emplace_back(t);
            }
        }
        bound_ = std::move(found);
        boneParent_.assign(bound_.size(), -1);
        // Only a parent with a lower index counts, so one forward pass has the parent's result
        // ready for its child. Hip, knee, foot in a chain give -1, 0, 1; listed foot, knee, hip
        // they all give -1.
        for (size_t i = 0; i < bound_.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (bound_[j].Get() == bound_[i]->Parent()) boneParent_[i] = static_cast<int>(j);
        // All bits set means no bounds are held, so WorldBounds measures the new bones.
        boundsVersion_ = ~0ull;
    }
    if (bound_.empty()) return false;
    for (const Ref<Transform>& t : bound_)
        if (!t) return false;  // a bone was destroyed
    return true;
}

std::vector<Mat4> SkinnedMeshRenderer::JointMatrices() {
    if (!Bind()) return {};
    const MeshSkin* skin = mesh->Skin();
    std::vector<Mat4> out;
    out.reserve(bound_.size());
    // Read right to left: from mesh space to the joint's bind space, then to the world. The
    // renderer's own transform takes no part.
    for (size_t i = 0; i < bound_.size(); ++i) out.push_back(bound_[i]->LocalToWorldMatrix() * skin->inverseBind[i]);
    return out;
}

BoundingBox SkinnedMeshRenderer::WorldBounds() {
    if (!mesh) return {};
    if (!Bind()) return BoundingBox::Around(mesh->BoundsMin(), mesh->BoundsMax(), GetTransform().LocalToWorldMatrix());
    // Each bone's world version from its parent's, instead of a walk to the root per bone.
    boneVersions_.resize(bound_.size());
    uint64_t newest = 0;
    for (size_t i = 0; i < bound_.size(); ++i) {
        const Transform& t = *bound_[i];
        const int p = boneParent_[i];
        // A bone moved under another parent since it was bound walks its own chain.
        const bool parentStands = p >= 0 && t.Parent() == bound_[p].Get();
        // The parent's entry is already final. A bone at version 5 under a parent at 9 gets 9, so
        // moving the parent outdates the child too.
        boneVersions_[i] = parentStands ? std::max(t.Version(), boneVersions_[p]) : t.WorldVersion();
        newest = std::max(newest, boneVersions_[i]);
    }
    if (newest == boundsVersion_) return bounds_;
    const std::vector<BoundingBox>& boxes = mesh->JointBounds();
    BoundingBox world;
    boneWorld_.resize(bound_.size());
    for (size_t i = 0; i < bound_.size(); ++i) {
        const Transform& t = *bound_[i];
        const int p = boneParent_[i];
        boneWorld_[i] = p >= 0 && t.Parent() == bound_[p].Get() ? t.LocalToWorldMatrix(boneWorld_[p], boneVersions_[i])
                                                                : t.LocalToWorldMatrix();
        // Joints without a box add nothing, but their matrix is still stored above for their
        // children.
        if (i < boxes.size() && !boxes[i].empty)
            world.Add(BoundingBox::Around(boxes[i].min, boxes[i].max, boneWorld_[i]));
    }
    bounds_ = world;
    boundsVersion_ = newest;
    return world;
}

}  // namespace platform
