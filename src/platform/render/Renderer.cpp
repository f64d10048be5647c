/*
 * Overwrites the Material that GetMaterial() points to in place, and joins the RenderSystem on
 * waking if an engine exists.
 */
#include "platform/render/Renderer.h"

#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"

namespace platform {

void Renderer::SetMaterial(const Material& material) {
    if (Material* m = GetMaterial()) *m = material;
}

void Renderer::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

}  // namespace platform
