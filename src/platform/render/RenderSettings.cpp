#include "platform/render/RenderSettings.h"

#include <algorithm>

#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void RenderSettings::Fields(FieldSink& f) {
    f("ambientLight", &RenderSettings::ambientLight);
    f("ambientGroundColor", &RenderSettings::ambientGroundColor);
    f("fog", &RenderSettings::fog);
    f("fogColor", &RenderSettings::fogColor);
    f("fogStartDistance", &RenderSettings::fogStartDistance);
    f("fogEndDistance", &RenderSettings::fogEndDistance);
    f("farGround", &RenderSettings::farGround);
    f("farGroundColor", &RenderSettings::farGroundColor);
    f("farGroundHeight", &RenderSettings::farGroundHeight);
}

void RenderSettings::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

const RenderSettings* RenderSettings::Active() {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return nullptr;
    // The newest active settings win, so a stage's own sky and fog replace the start scene's
    // while the stage is up.
    const auto& all = rs->Settings();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it && (*it)->IsActiveAndEnabled()) return it->Get();
    return nullptr;
}

float RenderSettings::FarGroundExtent() const {
    // Without fog nothing hides the edge: far enough that it sits at the horizon line.
    const float reach = fog ? std::max(fogEndDistance, fogStartDistance) : 400.0f;
    return std::clamp(reach * 1.25f + 20.0f, 50.0f, 900.0f);
}

const RenderSettings& RenderSettings::Defaults() {
    static const RenderSettings defaults;
    return defaults;
}

}  // namespace platform
