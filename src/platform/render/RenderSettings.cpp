#include "platform/render/RenderSettings.h"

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

const RenderSettings& RenderSettings::Defaults() {
    static const RenderSettings defaults;
    return defaults;
}

}  // namespace platform
