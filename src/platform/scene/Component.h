#pragma once
// Base of every behaviour attached to a SceneObject. Override the hooks you need; the scene
// calls them in the frame order of the engine (see loop/Engine.h). Components are created
// with SceneObject::AddComponent and destroyed with the object or by Destroy().
#include <cstdint>
#include <string>

#include "platform/scene/Object.h"

namespace platform {

class SceneObject;
class Transform;
class Task;
class Collider;
struct Collision;
struct ComponentType;

// Handle of a running task, for StopTask. Zero means none.
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;
    const ComponentType& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a task owned by this component; it runs at once up to its first wait. Fails
    // (logged, returns an empty handle) when the object is inactive.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();

    // Lifecycle hooks. The scene stops calling a per-frame hook (Update, FixedUpdate,
    // LateUpdate) on a component once it finds that the component does not override it, so
    // an override must not call these base versions.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Physics callbacks; they reach disabled components too, not inactive objects.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // What an engine system keeps per-component state for, so that it finds its components on
    // an object without a dynamic_cast: physics bodies and colliders. Set by their constructors.
    static constexpr uint8_t ROLE_NONE = 0;
    static constexpr uint8_t ROLE_RIGID_BODY = 1;
    static constexpr uint8_t ROLE_COLLIDER = 2;
    uint8_t SystemRole() const { return systemRole_; }
    // OnDestroy has run; the component only waits to be freed.
    bool Destroyed() const { return dead_; }

protected:
    Component() = default;
    uint8_t systemRole_ = ROLE_NONE;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool dead_ = false;  // OnDestroy has run; waiting to be freed
    // Per-frame hooks found not overridden (bits of Scene::Hook); set by the base versions.
    uint8_t emptyHooks_ = 0;
};

}  // namespace platform
