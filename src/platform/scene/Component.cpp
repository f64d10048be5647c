/*
 * Ties a component to its owner object, the scene and the engine's task scheduler. A component
 * holds its own flags but acts through owner_: name and transform come from the object, and a
 * change of the enabled flag is passed on to the scene. Tasks go to the scheduler of the current
 * engine, and without an engine the task calls do nothing. The free functions at the end forward
 * to the current engine's scene and need an engine to exist.
 */
#include "platform/scene/Component.h"

#include "platform/loop/Engine.h"
#include "platform/loop/TaskScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

Component::~Component() = default;

// Reached only when the component's class does not override the hook: the scene then drops
// the component from that hook's list.
void Component::Update() { emptyHooks_ |= 1u << Scene::HOOK_UPDATE; }
// Each hook has its own bit, so overriding one of them leaves the marks of the other two
// independent.
void Component::FixedUpdate() { emptyHooks_ |= 1u << Scene::HOOK_FIXED_UPDATE; }
void Component::LateUpdate() { emptyHooks_ |= 1u << Scene::HOOK_LATE_UPDATE; }

// owner_ is still null while a component's constructor runs, so this and Name() work only once the
// component is attached.
Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Name() const { return owner_->Name(); }

// Setting the same value again returns early, so the scene hears of real changes only. The flag is
// stored before the call, so IsActiveAndEnabled() already gives the new answer inside it.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (Scene* s = owner_->GetScene()) s->OnEnabledChanged(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && !dead_ && owner_->ActiveInHierarchy(); }

TaskHandle Component::StartTask(Task task) {
    Engine* e = Engine::Current();
    // An owner outside a scene gets the empty handle too, and the task is then never started.
    if (!e || !owner_->GetScene()) return {};
    return e->Tasks().Start(*this, std::move(task));
}

void Component::StopTask(TaskHandle handle) {
    if (Engine* e = Engine::Current()) e->Tasks().Stop(handle);
}

void Component::StopAllTasks() {
    if (Engine* e = Engine::Current()) e->Tasks().StopAllOf(*this);
}

// Scene shorthands.
SceneObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent) {
    return Engine::Current()->GetScene().Instantiate(original, parent);
}
SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    return Engine::Current()->GetScene().Instantiate(original, parent);
}
void Destroy(SceneObject* object) { Engine::Current()->GetScene().Destroy(object); }
void Destroy(Component* component) { Engine::Current()->GetScene().Destroy(component); }
void Destroy(SceneObject* object, float delaySeconds) { Engine::Current()->GetScene().Destroy(object, delaySeconds); }

}  // namespace platform
