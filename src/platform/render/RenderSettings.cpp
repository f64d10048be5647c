#include "platform/render/RenderSettings.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void RenderSettings::Fields(FieldSink& f) {
    f("ambientLight", &RenderSettings::ambientLight);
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
    for (const Ref<RenderSettings>& s : rs->Settings())
        if (s && s->IsActiveAndEnabled()) return s.Get();
    return nullptr;
}

const RenderSettings& RenderSettings::Defaults() {
    static const RenderSettings defaults;
    return defaults;
}

}  // namespace platform
