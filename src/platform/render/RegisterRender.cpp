/*
 * Ties each render component type to the string name under which ComponentRegistry knows it.
 */
#include "platform/render/RegisterRender.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

// Must run before a component is looked up by one of these names. The strings are keys used by
// content, so renaming a class need not touch them, while changing a string means changing the
// templates that use it.
void RegisterRenderComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<RenderSettings>("RenderSettings");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<TrailRenderer>("TrailRenderer");
    ComponentRegistry::Register<PostProcessVolume>("PostProcessVolume");
    ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
}

}  // namespace platform
