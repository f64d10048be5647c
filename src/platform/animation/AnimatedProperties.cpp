/*
 * Keeps the accessors through which animation curves read and write component values, in one table
 * shared by the whole program. The table is made on first use with its built-in entries, and
 * Register and Find both reach it under its mutex. FindTarget does not need the table: it picks
 * the component on which an entry's accessors are to be called.
 */
#include "platform/animation/AnimatedProperties.h"

#include <deque>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {
namespace {

// Its methods do not lock. Callers hold the mutex, except while the table is first filled and
// nobody else can reach it.
struct Table {
    std::mutex mutex;
    // push_back on a deque leaves references to existing elements valid; a vector would move them
    // as it grows and break the pointers Find has returned.
    std::deque<AnimatedProperty> entries;  // stable addresses

    AnimatedProperty* FindLocked(std::string_view component, std::string_view property) {
        for (AnimatedProperty& p : entries)
            if (p.componentType == component && p.property == property) return &p;
        return nullptr;
    }
    void Put(AnimatedProperty p) {
        // Assigning over the old entry keeps its address, so a pointer obtained earlier then shows
        // the new accessors.
        if (AnimatedProperty* existing = FindLocked(p.componentType, p.property))
            *existing = std::move(p);
        else
            entries.push_back(std::move(p));
    }
};

Table& Properties() {
    // Filled once, even if several threads arrive together, and never deleted, so entries remain
    // usable while other statics are destroyed at exit.
    static Table* table = [] {
        auto* t = new Table();
        // The cast is unchecked: it relies on the caller passing the transform, as FindTarget
        // returns for "Transform".
        auto transform = [](Component& c) -> Transform& { return static_cast<Transform&>(c); };
        t->Put({"Transform", "localPosition", 3, AnimatedValueKind::Linear,
                [transform](Component& c, const float* v) {
                    transform(c).SetLocalPosition({v[0], v[1], v[2]});
                },
                [transform](Component& c, float* out) {
                    Vec3 p = transform(c).LocalPosition();
                    out[0] = p.x, out[1] = p.y, out[2] = p.z;
                }});
        t->Put({"Transform", "localRotation", 3, AnimatedValueKind::EulerAngles,
                [transform](Component& c, const float* v) {
                    transform(c).SetLocalEulerAngles({v[0], v[1], v[2]});
                },
                [transform](Component& c, float* out) {
                    Vec3 e = transform(c).LocalEulerAngles();
                    out[0] = e.x, out[1] = e.y, out[2] = e.z;
                }});
        t->Put({"Transform", "localScale", 3, AnimatedValueKind::Linear,
                [transform](Component& c, const float* v) {
                    transform(c).SetLocalScale({v[0], v[1], v[2]});
                },
                [transform](Component& c, float* out) {
                    Vec3 s = transform(c).LocalScale();
                    out[0] = s.x, out[1] = s.y, out[2] = s.z;
                }});
        // These accessors reach the object through whichever component they get; FindTarget
        // supplies the transform.
        t->Put({"SceneObject", "active", 1, AnimatedValueKind::Step,
                [](Component& c, const float* v) { c.GetSceneObject().SetActive(v[0] > 0.5f); },
                [](Component& c, float* out) { out[0] = c.GetSceneObject().ActiveSelf() ? 1.0f : 0.0f; }});
        return t;
    }();
    return *table;
}

}  // namespace

void AnimatedProperties::Register(const std::string& componentTypeName, const std::string& propertyName, int valueCount,
                                  std::function<void(Component&, const float*)> set,
                                  std::function<void(Component&, float*)> get, AnimatedValueKind kind) {
    if (valueCount < 1 || valueCount > MAX_VALUES || !set || !get) {
        Log::Error("AnimatedProperties: " + componentTypeName + "." + propertyName + " needs 1.." +
                   std::to_string(MAX_VALUES) + " values and both accessors; ignored");
        return;
    }
    Table& t = Properties();
    std::lock_guard lock(t.mutex);
    t.Put({componentTypeName, propertyName, valueCount, kind, std::move(set), std::move(get)});
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view componentTypeName, std::string_view propertyName) {
    Table& t = Properties();
    std::lock_guard lock(t.mutex);
    return t.FindLocked(componentTypeName, propertyName);
}

Component* AnimatedProperties::FindTarget(SceneObject& object, std::string_view componentTypeName) {
    if (componentTypeName == "Transform" || componentTypeName == "SceneObject") return &object.GetTransform();
    // With several components of the same type, the first in the object's list is driven.
    for (const auto& c : object.Components())
        if (c->Type().name == componentTypeName) return c.get();
    return nullptr;
}

}  // namespace platform
