#include "platform/render/Light.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Light::Fields(FieldSink& f) {
    f("color", &Light::color);
    f("intensity", &Light::intensity);
}

void Light::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

}  // namespace platform
