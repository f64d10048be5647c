#pragma once
// What the RenderSystem hands a backend each frame, and the backend interface. The frame is
// complete and backend-neutral: the meshes the view or the shadow map needs (already culled)
// with their world matrices, lines and particles already expanded into camera-facing triangles, the UI list and the
// engine's own overlay, and the post-processing look in effect. Matrices follow GL conventions (right-handed eye
// space).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/UIDrawList.h"

namespace platform {

class Mesh;

struct MeshDraw {
    std::shared_ptr<Mesh> mesh;
    Mat4 model{1.0f};
    Material material;
    // The part of the index list drawn; indexCount 0 draws it all.
    uint32_t firstIndex = 0, indexCount = 0;
    // A skinned draw: world matrices of the mesh's joints (see SkinMatrix), which place it
    // instead of `model`; empty draws the mesh rigid at `model`.
    std::vector<Mat4> joints;
    float distance = 0;  // from the camera, for ordering transparent surfaces
    // Drawn in the view; a draw without it is only drawn into the shadow map.
    bool inView = true;
    // Drawn into the shadow map: it casts and its shadow may fall where the view sees it.
    bool castShadows = false;
};

// World-space vertex of lines and particles; uv spans the quad (particles fade out to a disc
// around uv (0.5, 0.5); lines keep uv at the centre).
struct ColorVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

struct RenderFrame {
    int width = 0, height = 0;  // the screen in pixels
    bool hasCamera = false;
    Color clearColor{0, 0, 0, 1};
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 cameraPosition{0.0f};

    Vec3 lightDirection{0, -1, 0};    // where the light travels
    Color lightColor{0, 0, 0, 1};     // colour x intensity; black without a light
    Color ambient{0, 0, 0, 1};        // the ambient hemisphere's sky (upward faces)
    Color ambientGround{0, 0, 0, 1};  // and its ground (downward faces)
    // The light's shadow map (see Light): fitted here, so the casters can be culled against it;
    // drawn by the backend when shadows is set and some opaque draw casts.
    bool shadows = false;
    float shadowStrength = 0, shadowDistance = 0, shadowSoftness = 0;
    int shadowResolution = 0;
    Mat4 shadowViewProjection{1.0f};  // the map's clip space (Light::ShadowViewProjection)
    // With fog, the background fades from clearColor overhead to fogColor at the horizon.
    bool fog = false;
    Color fogColor{0, 0, 0, 1};
    float fogStart = 0, fogEnd = 1;
    // With fog, the far ground is drawn by the background pass below the horizon (see
    // RenderSettings); without fog it comes as an ordinary opaque plane in `opaque`.
    bool farGround = false;
    Color farGroundColor{0, 0, 0, 1};
    float farGroundHeight = 0;

    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;  // far to near
    std::vector<ColorVertex> lineTriangles;
    std::vector<ColorVertex> particleTriangles;  // far to near
    int lineCount = 0;
    int particleCount = 0;

    const UIDrawList* ui = nullptr;  // may be null
    UIDrawList overlay;              // drawn over the UI (video placeholders)

    bool postProcess = false;
    PostProcessProfile post;
    float postWeight = 1;
    float timeScale = 1;  // drives the profile's slow-motion mood

    void Clear();
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual void Draw(const RenderFrame& frame) = 0;
    // The last drawn frame as top-down RGBA rows; false when the backend cannot read back.
    virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
};

}  // namespace platform
