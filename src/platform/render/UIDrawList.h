#pragma once
// What the UI hands the renderer each frame: textured, coloured triangles in screen pixels
// (origin bottom-left), in draw order. The UI builds it; a render backend draws it over the
// 3D scene.
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

class Texture;

struct UIVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;
    Color color;
};

struct UIDrawCommand {
    std::shared_ptr<Texture> texture;  // nullptr draws plain colour
    std::vector<UIVertex> vertices;    // triangle list
};

struct UIDrawList {
    std::vector<UIDrawCommand> commands;
    void Clear() { commands.clear(); }
};

}  // namespace platform
