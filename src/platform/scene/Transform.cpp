/*
 * Keeps each object's local placement and derives its world placement lazily. Setters store local
 * values, take a fresh version number and put the transform on its scene's changed list. World
 * reads compare the highest version along the parent chain with the stamp of a cached matrix or
 * rotation, and recompute only when they differ. Reparenting moves ownership of the object through
 * the scene and then restores its world placement. Child and sibling queries work directly on the
 * lists that own the objects.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {
// One counter for all transforms makes each new version higher than any issued before. With
// separate counters, a parent going from 2 to 3 would be hidden behind a child already at 7.
std::atomic<uint64_t> gVersion{0};
}

Transform::~Transform() {
    // A destroyed transform must not be read; its entry goes (the list's order means nothing).
    if (!listedIn_) return;
    std::vector<Transform*>& list = listedIn_->changedTransforms_;
    // The last entry fills the gap and learns its new index. Destroying A in [A, B, C] leaves [C,
    // B] with C at 0; when this is the last entry, both assignments change nothing and only the
    // pop matters.
    list[listIndex_] = list.back();
    list[listIndex_]->listIndex_ = listIndex_;
    list.pop_back();
}

void Transform::Touch() {
    version_ = ++gVersion;
    List();
}

void Transform::List() {
    if (listedIn_) return;
    // Objects outside a scene (templates, trees being built) have nobody to tell.
    if (Scene* scene = GetSceneObject().GetScene()) {
        // Taken before the push, so it is the slot the push fills; the destructor relies on it.
        listIndex_ = scene->changedTransforms_.size();
        scene->changedTransforms_.push_back(this);
        listedIn_ = scene;
    }
}

// Needed because the highest version may not change with the parent: own 9, old parent 3, new
// parent 4 gives 9 both times, and the cached world matrix would pass as current.
void Transform::Relinked() { version_ = ++gVersion; }

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Touch();
}

Transform* Transform::Parent() const {
    SceneObject* p = GetSceneObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

// Scale applies first, then rotation, then translation. With scale 2, a quarter turn about Z and
// position (5, 0, 0), the point (1, 0, 0) lands at (5, 2, 0).
Mat4 Transform::LocalMatrix() const {
    return glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1.0f), localScale_);
}

Mat4 Transform::LocalToWorldMatrix() const {
    const uint64_t stamp = WorldVersion();
    if (stamp == matrixStamp_) return worldMatrix_;
    Mat4 local = LocalMatrix();
    // Each ancestor checks its own stamp, so the recursion multiplies only where a cache is stale.
    if (Transform* p = Parent()) local = p->LocalToWorldMatrix() * local;
    worldMatrix_ = local;
    matrixStamp_ = stamp;
    return local;
}

// Both arguments are taken on trust: a mismatched pair would be cached here and returned by later
// reads until the version changes.
Mat4 Transform::LocalToWorldMatrix(const Mat4& parentWorld, uint64_t worldVersion) const {
    if (worldVersion == matrixStamp_) return worldMatrix_;
    worldMatrix_ = parentWorld * LocalMatrix();
    matrixStamp_ = worldVersion;
    return worldMatrix_;
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::Position() const {
    if (Transform* p = Parent()) return Vec3(p->LocalToWorldMatrix() * Vec4(localPosition_, 1.0f));
    return localPosition_;
}

// Needs an invertible parent matrix, so no ancestor may have a zero scale on an axis.
void Transform::PlaceAt(const Vec3& world) {
    if (Transform* p = Parent())
        localPosition_ = Vec3(glm::inverse(p->LocalToWorldMatrix()) * Vec4(world, 1.0f));
    else
        localPosition_ = world;
}

void Transform::SetPosition(const Vec3& world) {
    PlaceAt(world);
    Touch();
}

Quat Transform::Rotation() const {
    Transform* p = Parent();
    if (!p) return localRotation_;
    const uint64_t stamp = WorldVersion();
    if (stamp == rotationStamp_) return worldRotation_;
    // Composed from rotations alone, so ancestor scale cannot distort it as it could a rotation
    // taken from the matrix.
    worldRotation_ = glm::normalize(p->Rotation() * localRotation_);
    rotationStamp_ = stamp;
    return worldRotation_;
}

// Removes the parent's turn from the left: a world turn of 120 degrees about Y under a parent at
// 90 leaves 30 locally.
void Transform::TurnTo(const Quat& world) {
    if (Transform* p = Parent())
        localRotation_ = glm::normalize(glm::inverse(p->Rotation()) * world);
    else
        localRotation_ = glm::normalize(world);
}

void Transform::SetRotation(const Quat& world) {
    TurnTo(world);
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetSimulatedPose(const Vec3& p, const Quat& q) {
    PlaceAt(p);
    TurnTo(q);
    version_ = ++gVersion;
    if (!GetSceneObject().Children().empty()) List();
}

// A per-axis product that ignores rotation, hence only approximate when a rotated child sits under
// an unevenly scaled parent.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale_;
    return s;
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
    Vec3 d = worldTarget - Position();
    // A target this close gives no usable direction, so the rotation stays.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, up));
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned but not scaled: one unit forward is one world unit even under a
    // parent scaled by 3.
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat r = math::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f)); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject& self = GetSceneObject();
    SceneObject* newParent = parent ? &parent->GetSceneObject() : nullptr;
    if (newParent == self.Parent()) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused too.
    for (SceneObject* o = newParent; o; o = o->Parent()) {
        if (o == &self) {
            Log::Error("SetParent: " + self.Path() + " cannot become a child of its own descendant");
            return;
        }
    }
    Scene* scene = self.GetScene();
    if (!scene && !self.Parent()) {
        Log::Error("SetParent: " + self.Path() + " is a detached root");
        return;
    }
    // Read before unlinking, since these values depend on the old parent chain.
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    const bool wasActive = self.ActiveInHierarchy();

    std::unique_ptr<SceneObject> owned = Scene::Unlink(self);
    Scene::Link(std::move(owned), scene, newParent);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
        // World scale 6 under a parent scale of 2 becomes 3 locally; a zero parent axis keeps the
        // world value to avoid dividing by zero. The Touch below covers this direct write.
        localScale_ =
            Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                 ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    Touch();
    const bool nowActive = self.ActiveInHierarchy();
    // Runs last, so the scene is told only after the placement is final, and only if the effective
    // state flipped.
    if (scene && wasActive != nowActive) {
        if (nowActive)
            scene->OnActivated(self);
        else
            scene->OnDeactivated(self);
    }
}

Transform* Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return t;
}

int Transform::ChildCount() const { return static_cast<int>(GetSceneObject().Children().size()); }

Transform* Transform::GetChild(int index) const {
    const auto& c = GetSceneObject().Children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[index]->GetTransform();
}

// Empty parts and "." are skipped, so "/A//B/" equals "A/B", and an empty path returns this
// transform. ".." climbs, failing above a root; among children of equal name the first wins.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = cur->Parent();
        } else {
            for (const auto& child : cur->GetSceneObject().Children())
                if (child->Name() == part) {
                    next = &child->GetTransform();
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &other) return true;
    return false;
}

static std::vector<std::unique_ptr<SceneObject>>* SiblingList(SceneObject& self) {
    if (SceneObject* p = self.Parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&p->Children());
    if (Scene* s = self.GetScene()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&s->Roots());
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    SceneObject& self = GetSceneObject();
    auto* list = SiblingList(self);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &self) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject& self = GetSceneObject();
    auto* list = SiblingList(self);
    if (!list) return;
    int from = GetSiblingIndex();
    // The index counts positions after removal: moving A to 2 in [A, B, C, D] gives [B, C, A, D].
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto owned = std::move((*list)[from]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(owned));
}

// Any index past the end is clamped to the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

uint64_t Transform::WorldVersion() const {
    uint64_t v = version_;
    for (Transform* p = Parent(); p; p = p->Parent()) v = std::max(v, p->version_);
    return v;
}

}  // namespace platform
