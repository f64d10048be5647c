#pragma once
// A node of the scene: name, tag, layer, active flag, a Transform and components. Owns its
// components and its children. Objects outside any scene (a template's stored tree) carry no
// lifecycle until they are cloned into one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Object.h"

namespace platform {

class Scene;
class Transform;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // A change lists the object's transform on its scene's changed list (without moving it),
    // so that physics re-reads the layer of this object only.
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    Scene* GetScene() const { return scene_; }
    // Path from the root, "Root/Child/Leaf", for log lines.
    std::string Path() const;

    // Kept when the scene changes. The game runs in one scene, so this is only a mark.
    void SetSurviveSceneChange() { survives_ = true; }
    bool SurvivesSceneChange() const { return survives_; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(ComponentRegistry::TypeOf<T>()));
    }
    Component* AddComponent(const ComponentType& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->dead_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->dead_) out.push_back(t);
        return out;
    }
    // Depth-first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // dynamic_cast<T*>, answered from a small memo per component class: whether that class is
    // a T and where its T part sits (fixed for a complete object of one class), so a lookup
    // walks the class hierarchy only the first time it meets a class. Mixins such as the UI's
    // Graphic are cross-casts, which dynamic_cast makes expensive.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else {
            struct Memo {
                const std::type_info* type = nullptr;
                bool is = false;
                std::ptrdiff_t offset = 0;  // bytes from the Component part to the T part
            };
            thread_local Memo memo[64];
            const std::type_info* type = &typeid(*c);
            Memo& m = memo[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
            if (m.type == type) return m.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + m.offset) : nullptr;
            T* t = dynamic_cast<T*>(c);
            m = Memo{type, t != nullptr, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0};
            return t;
        }
    }

private:
    friend class Scene;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool survives_ = false;
    bool destroyRequested_ = false;
    Transform* transform_ = nullptr;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
    std::vector<std::unique_ptr<SceneObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace platform
