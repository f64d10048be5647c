#include "scripting/Commanders.h"

#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "scripting/Commander.h"

using namespace platform;

void Commanders::Fields(FieldSink& f) {
    f("agentStand", &Commanders::agentStand);
    f("inGameShop", &Commanders::inGameShop);
    f("postProcessProfile", &Commanders::postProcessProfile);
    f("weather", &Commanders::weather);
}

void Commanders::Start() {
    renderers.clear();
    for (Renderer* r : GetSceneObject().GetComponentsInChildren<Renderer>()) renderers.emplace_back(r);
    for (auto& ref : renderers) {
        Renderer* r = ref.Get();
        if (!r) continue;
        const std::string& name = r->GetSceneObject().Name();
        // Exactly the skinned type is spared, not anything derived from a renderer.
        if (typeid(*r) == typeid(SkinnedMeshRenderer) || name == "EnemyGun" || name == "Car") continue;
        r->SetEnabled(false);
    }
}
