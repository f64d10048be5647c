#include "scripting/Commanders.h"

#include "combat/Enemy.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"

using namespace platform;

void Commanders::Fields(FieldSink& f) {
    f("agentStand", &Commanders::agentStand);
    f("inGameShop", &Commanders::inGameShop);
    f("postProcessProfile", &Commanders::postProcessProfile);
    f("weather", &Commanders::weather);
}

namespace {

// The whole bar of an enemy's health bar: the part of the enemy's hierarchy that holds the
// fill (its back and frame sit beside the fill), or the fill itself when it is elsewhere.
const Transform* HealthBarRoot(const Enemy& e) {
    const Transform* bar = e.healthBar.Get();
    if (!bar) return nullptr;
    const Transform* enemy = &e.GetTransform();
    for (const Transform* t = bar; t; t = t->Parent())
        if (t->Parent() == enemy) return t;
    return bar;
}

bool Inside(const Transform* t, const std::vector<const Transform*>& roots) {
    for (; t; t = t->Parent())
        for (const Transform* r : roots)
            if (t == r) return true;
    return false;
}

}  // namespace

void Commanders::Start() {
    renderers.clear();
    for (Renderer* r : GetSceneObject().GetComponentsInChildren<Renderer>()) renderers.emplace_back(r);
    // A boss's health bar is a HUD element drawn in the world, not stage scenery: it stays
    // visible like the figure it belongs to.
    std::vector<const Transform*> bars;
    for (Enemy* e : GetSceneObject().GetComponentsInChildren<Enemy>(true))
        if (const Transform* bar = HealthBarRoot(*e)) bars.push_back(bar);
    for (auto& ref : renderers) {
        Renderer* r = ref.Get();
        if (!r) continue;
        const std::string& name = r->GetSceneObject().Name();
        // Exactly the skinned type is spared, not anything derived from a renderer.
        if (typeid(*r) == typeid(SkinnedMeshRenderer) || name == "EnemyGun" || name == "Car") continue;
        if (Inside(&r->GetTransform(), bars)) continue;
        r->SetEnabled(false);
    }
}
