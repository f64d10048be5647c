#pragma once
// Placement of a SceneObject: local position, rotation and scale relative to the parent, and
// the world placement derived from them. Also the object's place among its siblings.
#include <cstdint>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class Scene;

class Transform : public Component {
public:
    ~Transform() override;

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    Vec3 LossyScale() const;
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    // Physics writing back a pose it simulated: the same placement as SetPositionAndRotation,
    // but the transform goes on the changed list only when it has children (whose bodies and
    // colliders follow it); its own were placed by the step that computed the pose.
    void SetSimulatedPose(const Vec3& p, const Quat& q);

    Vec3 Forward() const { return math::Forward(Rotation()); }
    Vec3 Right() const { return math::Right(Rotation()); }
    Vec3 Up() const { return math::Up(Rotation()); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));
    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);

    Mat4 LocalToWorldMatrix() const;
    // The same, for a caller that already holds the parent's LocalToWorldMatrix() and this
    // transform's WorldVersion() (a walk down a hierarchy), without reading them again.
    Mat4 LocalToWorldMatrix(const Mat4& parentWorld, uint64_t worldVersion) const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

    Transform* Parent() const;
    // Keeps the world placement by default; with worldPositionStays false the local values
    // are kept instead. A null parent makes the object a root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // Slash-separated path of child names below this transform; nullptr when not found.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Grows whenever this transform or an ancestor changes; physics uses it to tell whether
    // a body must follow its transform.
    uint64_t WorldVersion() const;
    uint64_t Version() const { return version_; }
    // On its scene's changed list (Scene::TakeChangedTransforms) since its last change (or its
    // object's last layer change); a simulated pose written back to a childless transform is
    // not listed (SetSimulatedPose).
    bool Listed() const { return listedIn_ != nullptr; }

private:
    friend class Scene;
    friend class SceneObject;
    // Bumps the version and puts the transform on its scene's changed list, once until taken.
    void Touch();
    // Only the listing: the object changed in a way physics reads (its layer) but did not move.
    void List();
    // The local position and rotation that put it at a world position or rotation (no version
    // bump, no listing).
    void PlaceAt(const Vec3& world);
    void TurnTo(const Quat& world);
    // A new version without listing: the object was linked under another parent by the scene.
    void Relinked();
    Mat4 LocalMatrix() const;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    uint64_t version_ = 0;
    Scene* listedIn_ = nullptr;  // the scene whose changed list holds this transform, or none
    size_t listIndex_ = 0;       // its entry there
    // World placement as last computed, valid while WorldVersion() equals the stamp; a
    // deep object then reads it without multiplying its way down from the root.
    mutable Mat4 worldMatrix_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable uint64_t matrixStamp_ = ~0ull;
    mutable uint64_t rotationStamp_ = ~0ull;
};

}  // namespace platform
