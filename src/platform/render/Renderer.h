#pragma once
// Base of the components that draw something in the 3D pass (meshes, skinned meshes, lines,
// particles), so game code can find "every renderer" under an object and switch them off.
// The component's enabled flag is the renderer's visibility; each concrete type lists its own
// stored fields. A renderer registers itself with the current engine's RenderSystem when it
// first wakes.
#include "platform/scene/Component.h"

namespace platform {

class Material;

class Renderer : public Component {
public:
    // The surface of mesh renderers; nullptr for renderers without one (lines, particles).
    virtual Material* GetMaterial() { return nullptr; }
    // Copies `material` into the renderer; ignored by renderers without a surface.
    void SetMaterial(const Material& material);

    void Awake() override;
};

}  // namespace platform
