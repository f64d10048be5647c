#pragma once
// The live scene: root objects, lifecycle dispatch, cloning and deferred destruction. The
// engine drives it through the frame loop; game code mostly calls Instantiate, Destroy and
// the find-by-type queries.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace platform {

class Template;
class Transform;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object with only a Transform, at the root or under `parent` (local origin).
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Deep copy of `original` (live or stored in a template). Internal references of the copy
    // point into the copy. Without a parent the copy is a root and keeps the original's local
    // placement as its world placement.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    // nullptr (logged) when the template is empty.
    SceneObject* Instantiate(const Template& original, Transform* parent = nullptr);
    SceneObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent = nullptr);
    // Builds a detached object tree (no scene, no lifecycle) that Adopt() later puts into
    // the scene; used by template loading.
    static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);
    // Puts a detached tree into the scene and runs its creation hooks.
    SceneObject* Adopt(std::unique_ptr<SceneObject> root, Transform* parent, bool worldPositionStays);

    // Deferred to the end of the frame; the target stays usable until then.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void Destroy(SceneObject* object, float delaySeconds);

    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    // First root-to-leaf object with that name (active only), or the object at a "A/B" path.
    SceneObject* Find(std::string_view nameOrPath) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_)
            for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }

    // Transforms set (or re-parented) since the list was last taken, each once, and those of
    // objects whose layer changed; a change also moves the listed transform's subtree, which
    // the taker walks. Physics takes the list once per sync, so an unchanged scene costs it
    // nothing.
    bool HasChangedTransforms() const { return !changedTransforms_.empty(); }
    // Swaps the list into `out` (emptied first, capacity kept), in no particular order; a
    // transform destroyed after its change has left the list.
    void TakeChangedTransforms(std::vector<Transform*>& out);

    // Frame-loop entry points (Engine).
    void FlushStarts();
    void CallFixedUpdate();
    void CallUpdate();
    void CallLateUpdate();
    void CallAnimatorIK(SceneObject& object, int layer);
    void CallApplicationPause(bool paused);
    void ProcessDestroys(double gameTime);
    void DestroyAll();
    size_t LiveComponentCount() const { return live_.size(); }

    // The per-frame hooks. Each has a list of the live components that may override it, in
    // awake order like the full list; a component leaves a list the first time its call
    // reaches the empty base version.
    enum Hook { HOOK_FIXED_UPDATE, HOOK_UPDATE, HOOK_LATE_UPDATE, HOOK_COUNT };
    size_t HookListSize(Hook hook) const { return hooks_[hook].size(); }

    // Internal: hierarchy changes call these.
    void OnActivated(SceneObject& object);
    void OnDeactivated(SceneObject& object);
    void OnComponentAdded(Component& component);
    void OnEnabledChanged(Component& component, bool enabled);
    static void Link(std::unique_ptr<SceneObject> object, Scene* scene, SceneObject* parent, int index = -1);
    static std::unique_ptr<SceneObject> Unlink(SceneObject& object);

    // Set by the engine: an object (and so its subtree) was hidden or is being destroyed; a
    // component is going away. Tasks and tweens owned there end.
    std::function<void(SceneObject&)> onHidden;
    std::function<void(Component&)> onComponentGone;

private:
    friend class Transform;
    void AwakeAndEnable(Component& c);
    void Disable(SceneObject& object);
    void DestroyNow(SceneObject& object);
    void RunDestroyHooks(SceneObject& object, bool wasActive);
    template <class F>
    void ForEachLive(Hook hook, F&& call);
    // Drops the dead components from the lists, then frees what was destroyed since the last
    // call, in the order it was destroyed; one pass for a whole batch of destroys.
    void Compact();
    // Ends the life of `object`'s subtree: its Refs read empty from now on.
    static void EndLives(SceneObject& object);

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> live_;               // awoken components, in awake order
    std::vector<Component*> hooks_[HOOK_COUNT];  // subsets of live_, same order
    std::vector<Component*> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    struct Delayed {
        Ref<SceneObject> object;
        double atGameTime;
        float delay;
        bool scheduled;
    };
    std::vector<Delayed> delayed_;
    std::vector<Transform*> changedTransforms_;  // see TakeChangedTransforms
    bool needsCompact_ = false;
    // Destroyed objects and components, kept until the next Compact so that the lists may
    // still point at them; their Refs already read empty.
    std::vector<std::unique_ptr<Object>> graveyard_;
};

// Shorthands on the current engine's scene.
SceneObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
void Destroy(SceneObject* object);
void Destroy(Component* component);
void Destroy(SceneObject* object, float delaySeconds);

}  // namespace platform
