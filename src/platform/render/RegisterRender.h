#pragma once
// Registers the render components by name for templates: MeshRenderer, SkinnedMeshRenderer,
// Camera, Light, RenderSettings, LineRenderer, ParticleSystem, PostProcessVolume, VideoPlayer.
namespace platform {
void RegisterRenderComponents();
}
