/*
 * Builds a scene node and carries out changes to its active flag, layer and components. The
 * constructor creates the Transform and puts it into components_ first, while transform_ points to
 * it without owning it. Once scene_ is set, SetActive and AddComponent also report to the scene;
 * before that they change only the object itself.
 */
#include "platform/scene/SceneObject.h"

#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace platform {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    static const ComponentType& transformType = ComponentRegistry::Register<Transform>("Transform");
    t->type_ = &transformType;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, so their components never see a half-destroyed parent.
    children_.clear();
    components_.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    GetTransform().List();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent the flag alone changes nothing, so the effective state is compared
    // before and after, and the scene is told only when it flips.
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    const bool now = ActiveInHierarchy();
    if (!scene_ || was == now) return;
    if (now)
        scene_->OnActivated(*this);
    else
        scene_->OnDeactivated(*this);
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

Component* SceneObject::AddComponent(const ComponentType& type) {
    if (type.type == typeid(Transform)) {
        Log::Warning("AddComponent: " + Path() + " already has a Transform");
        return transform_;
    }
    std::unique_ptr<Component> c = type.create();
    // Owner and type are set before the scene hears of the component, so its handler can use both.
    c->owner_ = this;
    c->type_ = &type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (scene_) scene_->OnComponentAdded(*raw);
    return raw;
}

}  // namespace platform
