/*
 * Reacts to the character touching a trigger, gathers spawn transforms once at start and exposes
 * scenery settings to the field codec; the components share no state.
 */
#include "scripting/SceneryComponents.h"

#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

template <>
struct platform::EnumNames<PATTERN> {
    static constexpr std::array<const char*, 8> names{"NONE",        "HORIZONTAL", "VERTICAL",     "LEFT_TOP",
                                                      "LEFT_BOTTOM", "RIGHT_TOP",  "RIGHT_BOTTOM", "INTERCHANGE"};
};
// INTERCHANGE must stay last: its value 7 plus 1 gives the 8 names, which follow the enum's order.
static_assert(platform::EnumNames<PATTERN>::names.size() == static_cast<size_t>(PATTERN::INTERCHANGE) + 1);

void EnvironmentCollide::Fields(FieldSink& f) { f("anim", &EnvironmentCollide::anim); }

void EnvironmentCollide::OnTriggerEnter(Collider& other) {
    if (!other.GetSceneObject().CompareTag("Player")) return;
    if (Animator* a = anim.Get()) a->Play("OnCollide");
}

void E_SpawnPoints::Start() {
    const std::string& own = GetSceneObject().Name();
    // Compares names, not objects, so a child that shares this object's name is left out just as
    // its own transform is.
    for (Transform* t : GetSceneObject().GetComponentsInChildren<Transform>())
        if (t->GetSceneObject().Name() != own) points.emplace_back(t);
}

void Floor::Fields(FieldSink& f) {
    f("x", &Floor::x);
    f("y", &Floor::y);
}

void Worker::Fields(FieldSink& f) { f("pattern", &Worker::pattern); }
