/*
 * Owns the trees of scene objects and drives their components from waking to destruction. A new
 * tree is linked in by Adopt and then woken; Start calls wait in a queue for FlushStarts, and the
 * update passes skip components that have not started. Destroy only queues a request:
 * ProcessDestroys later runs the hooks, empties the Refs and parks the memory in a graveyard,
 * which Compact frees after dropping dead pointers from the work lists. Hooks may change the scene
 * while it is being walked, so many loops use indexes or copied child lists and test state again.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

namespace platform {

Scene::Scene() = default;

// Runs the remaining disable and destroy hooks while the scene's members still exist.
Scene::~Scene() { DestroyAll(); }

void Scene::TakeChangedTransforms(std::vector<Transform*>& out) {
    out.clear();
    // The swap also leaves the caller's old buffer here, so its capacity is reused for the next
    // round of changes.
    out.swap(changedTransforms_);
    for (Transform* t : out) t->listedIn_ = nullptr;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    return Adopt(std::move(obj), parent, false);
}

// A negative index, or one past the end, appends. `scene` is read only when `parent` is null, so
// one of the two must be given. The object's own scene_ is not set here, and no hooks run.
void Scene::Link(std::unique_ptr<SceneObject> object, Scene* scene, SceneObject* parent, int index) {
    SceneObject* raw = object.get();
    raw->parent_ = parent;
    // Its world placement now depends on another chain of parents.
    raw->GetTransform().Relinked();
    auto& list = parent ? parent->children_ : scene->roots_;
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(std::move(object));
    else
        list.insert(list.begin() + index, std::move(object));
}

// Hands ownership to the caller, or returns null when the object is not in the list it should be
// in. scene_ keeps its value.
std::unique_ptr<SceneObject> Scene::Unlink(SceneObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    // From the back: teardown takes the last one each time.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<SceneObject> owned = std::move(*it);
            // A reverse iterator's base() lies one past its element, hence the step: for the last
            // of three items, it.base() is index 3 and std::next(it).base() is index 2.
            list.erase(std::next(it).base());
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

static void SetSceneRecursive(SceneObject& o, Scene* scene, void (*mark)(SceneObject&, Scene*)) {
    mark(o, scene);
    for (const auto& c : o.Children()) SetSceneRecursive(*c, scene, mark);
}

// The whole tree gets its scene before it is linked, and is linked before any hook runs, so Awake
// already sees the final scene and parent. The returned pointer does not own the object.
SceneObject* Scene::Adopt(std::unique_ptr<SceneObject> root, Transform* parent, bool worldPositionStays) {
    if (!root) return nullptr;
    SceneObject* raw = root.get();
    // With no parent yet, the local placement is also the world placement, so it is read before
    // linking. A root at (1,0,0) put under a parent at (5,0,0) stays at (1,0,0) if
    // worldPositionStays is set; otherwise it keeps (1,0,0) as its offset from the parent. Scale
    // is not compensated.
    Vec3 wp = raw->GetTransform().LocalPosition();
    Quat wr = raw->GetTransform().LocalRotation();
    SetSceneRecursive(*raw, this, [](SceneObject& o, Scene* s) { o.scene_ = s; });
    Link(std::move(root), this, parent ? &parent->GetSceneObject() : nullptr);
    if (worldPositionStays && parent) {
        raw->GetTransform().SetPosition(wp);
        raw->GetTransform().SetRotation(wr);
    }
    if (raw->ActiveInHierarchy()) OnActivated(*raw);
    return raw;
}

namespace {
// Holds source and copy pairs in the order they were cloned. Lookups scan the list, so remapping a
// reference costs more the larger the cloned tree is.
struct CloneMap : FieldCloneContext {
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;
    SceneObject* Map(SceneObject* source) const override {
        for (const auto& [s, d] : objects)
            if (s == source) return d;
        return source;
    }
    Component* Map(Component* source) const override {
        for (const auto& [s, d] : components)
            if (s == source) return d;
        return source;
    }
};

// Copies the tree's shape, basic properties and component types, and records each pair in `map`.
// The components' stored fields wait for CloneDetached, since a reference may point to an object
// that has no copy yet.
std::unique_ptr<SceneObject> CloneStructure(const SceneObject& src, CloneMap& map) {
    auto dst = std::make_unique<SceneObject>(src.Name());
    dst->SetTag(src.Tag());
    dst->SetLayer(src.Layer());
    if (!src.ActiveSelf()) dst->SetActive(false);
    Transform& t = dst->GetTransform();
    t.SetLocalPosition(src.GetTransform().LocalPosition());
    t.SetLocalRotation(src.GetTransform().LocalRotation());
    t.SetLocalScale(src.GetTransform().LocalScale());
    map.objects.emplace_back(&src, dst.get());
    map.components.emplace_back(&src.GetTransform(), &t);
    for (const auto& c : src.Components()) {
        // The new object already has its own Transform, paired with the source's above; adding one
        // here would make a second.
        if (c.get() == &src.GetTransform()) continue;
        Component* copy = dst->AddComponent(c->Type());
        copy->SetEnabled(c->Enabled());
        map.components.emplace_back(c.get(), copy);
    }
    for (const auto& child : src.Children()) {
        auto childCopy = CloneStructure(*child, map);
        // A null scene is fine because the parent is given; Adopt later sets the scene on the
        // whole tree.
        Scene::Link(std::move(childCopy), nullptr, dst.get());
    }
    return dst;
}
}  // namespace

std::unique_ptr<SceneObject> Scene::CloneDetached(const SceneObject& original) {
    CloneMap map;
    auto root = CloneStructure(original, map);
    // Fields are copied once every copy exists, so references can be remapped into the copy.
    for (const auto& [src, dst] : map.components) {
        for (const FieldInfo& f : *src->Type().fields) f.copy(dst, src, &map);
    }
    return root;
}

SceneObject* Scene::Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    // The clone is complete, fields included, before Adopt can run the first Awake.
    return Adopt(CloneDetached(original), parent, worldPositionStays);
}

SceneObject* Scene::Instantiate(const Template& original, Transform* parent) {
    if (!original.Root()) {
        Log::Error("Instantiate: template " + original.ResourcePath() + " is empty");
        return nullptr;
    }
    return Instantiate(*original.Root(), parent, false);
}

SceneObject* Scene::Instantiate(const std::shared_ptr<Template>& original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: no template");
        return nullptr;
    }
    return Instantiate(*original, parent);
}

void Scene::OnComponentAdded(Component& c) {
    // On an inactive object the component stays asleep until OnActivated reaches it.
    if (c.owner_->ActiveInHierarchy()) AwakeAndEnable(c);
}

// Awake runs once in a component's life, OnEnable each time it becomes active again while enabled,
// and Start is only queued here.
void Scene::AwakeAndEnable(Component& c) {
    if (c.dead_ || c.destroyRequested_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        live_.push_back(&c);
        // The component joins the list of every hook; ForEachLive later drops it from those its
        // emptyHooks_ bits rule out.
        for (auto& list : hooks_) list.push_back(&c);
        c.Awake();
        // Awake may have switched its own object off. OnEnable then waits for the next activation.
        if (!c.owner_->ActiveInHierarchy()) return;
    }
    if (c.enabled_) {
        c.OnEnable();
        // startQueued_ keeps a component that is disabled and enabled again before the flush from
        // being queued twice.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
    }
}

void Scene::OnActivated(SceneObject& object) {
    if (!object.activeSelf_) return;
    // Components added by these hooks were woken and enabled by AddComponent already.
    const size_t count = object.components_.size();
    // The second bound covers hooks that shrink the list, and the activity test below stops the
    // walk if a hook switches the object off.
    for (size_t i = 0; i < count && i < object.components_.size(); ++i) {
        if (!object.ActiveInHierarchy()) return;
        AwakeAndEnable(*object.components_[i]);
    }
    // Copied because a hook may add, move or remove children during the walk. A child that has
    // left for another parent is then skipped by the parent_ test.
    std::vector<SceneObject*> kids;
    for (const auto& c : object.children_) kids.push_back(c.get());
    for (SceneObject* k : kids)
        if (k->parent_ == &object && object.ActiveInHierarchy()) OnActivated(*k);
}

void Scene::Disable(SceneObject& object) {
    if (!object.activeSelf_) return;  // its subtree was already inactive
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_ && c.enabled_ && !c.dead_) c.OnDisable();
    }
    std::vector<SceneObject*> kids;
    for (const auto& c : object.children_) kids.push_back(c.get());
    for (SceneObject* k : kids) Disable(*k);
}

void Scene::OnDeactivated(SceneObject& object) {
    // The object's own flag is already off; run the disable hooks as if it were still on.
    const bool self = object.activeSelf_;
    // Without this, Disable would return at its first test and no OnDisable would run.
    object.activeSelf_ = true;
    Disable(object);
    object.activeSelf_ = self;
    if (onHidden) onHidden(object);
}

void Scene::OnEnabledChanged(Component& c, bool enabled) {
    // While the object is inactive, a change of the flag calls no hook; activation looks at
    // enabled_ later.
    if (!c.owner_->ActiveInHierarchy() || !c.awoken_ || c.dead_) {
        if (enabled && c.owner_->ActiveInHierarchy() && !c.awoken_) AwakeAndEnable(c);
        return;
    }
    if (enabled) {
        c.OnEnable();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
    } else {
        c.OnDisable();
    }
}

// Starts queued by a Start hook land in the fresh list and run in another round of this same call.
void Scene::FlushStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // Cleared before the tests, so a component skipped because it is disabled or inactive
            // can be queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->dead_ || c->started_) continue;
            if (!c->enabled_ || !c->owner_->ActiveInHierarchy()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// Calls one hook on each started, enabled component whose object is active. Entries are removed
// only after the loop, since erasing during it would shift the indexes.
template <class F>
void Scene::ForEachLive(Hook hook, F&& call) {
    std::vector<Component*>& list = hooks_[hook];
    const uint8_t bit = static_cast<uint8_t>(1u << hook);
    bool prune = false;
    // Components awoken during the pass wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (c->dead_ || !c->started_ || !c->enabled_) continue;
        if (!c->owner_->ActiveInHierarchy()) continue;
        call(*c);
        // Read after the call, so a bit that gets set during the hook takes the component off this
        // list at the end of the same pass.
        if (c->emptyHooks_ & bit) prune = true;
    }
    if (prune)
        list.erase(
            std::remove_if(list.begin(), list.end(), [bit](Component* c) { return (c->emptyHooks_ & bit) != 0; }),
            list.end());
}

void Scene::CallFixedUpdate() {
    ForEachLive(HOOK_FIXED_UPDATE, [](Component& c) { c.FixedUpdate(); });
}
void Scene::CallUpdate() {
    ForEachLive(HOOK_UPDATE, [](Component& c) { c.Update(); });
}
void Scene::CallLateUpdate() {
    ForEachLive(HOOK_LATE_UPDATE, [](Component& c) { c.LateUpdate(); });
}

void Scene::CallAnimatorIK(SceneObject& object, int layer) {
    // The size is read each turn because a hook may add components; one that has not started is
    // passed over.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_ && c.started_ && c.enabled_ && !c.dead_) c.OnAnimatorIK(layer);
    }
}

void Scene::CallApplicationPause(bool paused) {
    const size_t n = live_.size();
    for (size_t i = 0; i < n && i < live_.size(); ++i) {
        Component* c = live_[i];
        // started_ is not required, so this hook can reach a component before its Start.
        if (c->dead_ || !c->enabled_ || !c->owner_->ActiveInHierarchy()) continue;
        c->OnApplicationPause(paused);
    }
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    // Queued as a Ref, so if a parent's destruction ends this object first, the entry reads empty
    // and is skipped.
    pendingDestroy_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    if (component == &component->GetTransform()) {
        Log::Warning("Destroy: a Transform cannot be destroyed on its own; destroy " +
                     component->GetSceneObject().Path() + " instead");
        return;
    }
    component->destroyRequested_ = true;
    pendingDestroy_.emplace_back(component);
}

void Scene::Destroy(SceneObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    // Game time is not known here, so the delay starts counting at the next ProcessDestroys, which
    // fills in the 0.0.
    delayed_.push_back({Ref<SceneObject>(object), 0.0, delaySeconds, false});
}

// `wasActive` says whether the parents were active. OnDisable goes only to components that were in
// effect enabled, and before OnDestroy; one that never woke gets neither hook but is still marked
// dead and reported.
void Scene::RunDestroyHooks(SceneObject& object, bool wasActive) {
    const bool active = wasActive && object.activeSelf_;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.dead_) continue;
        if (active && c.awoken_ && c.enabled_) c.OnDisable();
        if (c.awoken_) c.OnDestroy();
        c.dead_ = true;
        if (onComponentGone) onComponentGone(c);
    }
    std::vector<SceneObject*> kids;
    for (const auto& k : object.children_) kids.push_back(k.get());
    for (SceneObject* k : kids) RunDestroyHooks(*k, active);
}

void Scene::DestroyNow(SceneObject& object) {
    // A root counts as having an active parent.
    const bool parentActive = !object.parent_ || object.parent_->ActiveInHierarchy();
    // DestroyAll arrives here without a request, so the flag is set now to make Destroy calls from
    // the hooks on this object do nothing.
    object.destroyRequested_ = true;
    if (onHidden) onHidden(object);
    RunDestroyHooks(object, parentActive);
    needsCompact_ = true;
    // Hooks may have moved the object; unlink from wherever it is now.
    if (std::unique_ptr<SceneObject> owned = Unlink(object)) {
        // Lives end after the hooks, so Refs to the object still work inside OnDestroy. The memory
        // stays in the graveyard because live_ and the hook lists still point into it.
        EndLives(*owned);
        graveyard_.push_back(std::move(owned));
    }
}

void Scene::EndLives(SceneObject& object) {
    object.EndLife();
    for (const auto& c : object.components_) c->EndLife();
    for (const auto& child : object.children_) EndLives(*child);
}

// Dead pointers must leave the lists before the graveyard is freed, because the test reads dead_
// from the component itself.
void Scene::Compact() {
    if (needsCompact_) {
        needsCompact_ = false;
        const auto dead = [](Component* c) { return c->dead_; };
        live_.erase(std::remove_if(live_.begin(), live_.end(), dead), live_.end());
        for (auto& list : hooks_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
    }
    // In the order destroyed; a destructor cannot destroy anything at once, so the list holds.
    for (auto& o : graveyard_) o.reset();
    graveyard_.clear();
}

void Scene::ProcessDestroys(double gameTime) {
    for (auto& d : delayed_) {
        // A delay of 2 first seen at game time 10 falls due at 12, and the object goes on the
        // first call at or after that time.
        if (!d.scheduled) {
            d.scheduled = true;
            d.atGameTime = gameTime + d.delay;
        }
    }
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (!it->object) {
            it = delayed_.erase(it);
        } else if (gameTime >= it->atGameTime) {
            Destroy(it->object.Get());
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    // Hooks may request more destruction, so rounds repeat until none is left. Memory is freed
    // once, after the last round.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(pendingDestroy_);
        for (auto& ref : batch) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                DestroyNow(*so);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (c->dead_) continue;
                SceneObject& owner = c->GetSceneObject();
                if (owner.ActiveInHierarchy() && c->awoken_ && c->enabled_) c->OnDisable();
                if (c->awoken_) c->OnDestroy();
                c->dead_ = true;
                if (onComponentGone) onComponentGone(*c);
                needsCompact_ = true;
                auto& list = owner.components_;
                // Searched only after the hooks, which may have changed the component list.
                const auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    c->EndLife();
                    graveyard_.push_back(std::move(*it));
                    list.erase(it);
                }
            }
        }
    }
    Compact();
}

void Scene::DestroyAll() {
    delayed_.clear();
    // The list is read afresh each turn, so roots created by a destroy hook are torn down too.
    while (!roots_.empty()) {
        SceneObject* last = roots_.back().get();
        DestroyNow(*last);
    }
    pendingDestroy_.clear();
    live_.clear();
    for (auto& list : hooks_) list.clear();
    pendingStart_.clear();
    // The lists were emptied outright, so Compact can skip its scans and just free the graveyard.
    needsCompact_ = false;
    Compact();
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // "Enemy/Body/Head" splits at index 5 into the root name "Enemy" and the path "Body/Head".
        // Roots sharing a name are tried in turn until one has an active object at that path.
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (const auto& r : roots_) {
            if (r->Name() != rootName || !r->ActiveInHierarchy()) continue;
            if (Transform* t = r->GetTransform().Find(nameOrPath.substr(slash + 1)))
                if (t->GetSceneObject().ActiveInHierarchy()) return &t->GetSceneObject();
        }
        return nullptr;
    }
    struct Walk {
        static SceneObject* Go(SceneObject& o, std::string_view name) {
            // An inactive object hides its whole subtree, so testing each level's own flag on the
            // way down is enough. The search goes depth first: a match deep in the first root wins
            // over the second root itself.
            if (!o.ActiveSelf()) return nullptr;
            if (o.Name() == name) return &o;
            for (const auto& c : o.Children())
                if (SceneObject* f = Go(*c, name)) return f;
            return nullptr;
        }
    };
    for (const auto& r : roots_)
        if (SceneObject* f = Walk::Go(*r, nameOrPath)) return f;
    return nullptr;
}

}  // namespace platform
