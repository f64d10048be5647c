#pragma once
// Appends one graphic's triangles to a UIDrawList: maps local points to screen pixels,
// clips them to the current clip rectangle and merges consecutive triangles that share a
// texture into one command.
//
// Texture coordinates address the texture's pixel rows as stored: (0, 0) is the first
// (top) row's left end, v grows downwards.
#include <memory>
#include <optional>

#include "platform/math/Math.h"
#include "platform/render/UIDrawList.h"
#include "platform/ui/UITypes.h"

namespace platform {

class UIMeshBuilder {
public:
    explicit UIMeshBuilder(UIDrawList& out) : out_(out) {}

    // Settings for the next graphic: where its local space lands on the screen, its vertex
    // colour and the screen rectangle it is clipped to (none = unclipped).
    void Begin(const Mat4& localToScreen, const Color& color, std::optional<Rect> clip);
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // The vertex colour of what follows (a text's outline is drawn in another colour first).
    void SetColor(const Color& color) { color_ = color; }
    const Color& CurrentColor() const { return color_; }
    // Units per screen pixel of the current canvas, for graphics that rasterise (text).
    void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }

    void AddTriangle(Vec2 p0, Vec2 uv0, Vec2 p1, Vec2 uv1, Vec2 p2, Vec2 uv2);
    // Axis-aligned local rectangle; uvTopLeft / uvBottomRight at its upper-left and
    // lower-right corners.
    void AddQuad(const Rect& local, Vec2 uvTopLeft, Vec2 uvBottomRight);

private:
    UIDrawCommand& Target();

    UIDrawList& out_;
    Mat4 matrix_{1.0f};
    Color color_{};
    std::optional<Rect> clip_;
    std::shared_ptr<Texture> texture_;
    float pixelsPerUnit_ = 1.0f;
};

}  // namespace platform
