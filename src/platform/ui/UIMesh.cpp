/*
 * Turns local triangles into screen vertices in three steps: transform by the matrix, cut against
 * the clip rectangle one edge at a time, and fan the remaining convex polygon into a draw command.
 * Begin sets the state these steps read, so it comes before a graphic's geometry; it also drops
 * the texture, so SetTexture has to follow it.
 */
#include "platform/ui/UIMesh.h"

namespace platform {
namespace {

struct ClipVertex {
    Vec2 p, uv;
};

// One Sutherland-Hodgman pass against the half-plane where sign * (p[axis] - edge) >= 0.
int ClipAgainst(const ClipVertex* in, int n, ClipVertex* out, int axis, float edge, float sign) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const float da = sign * (a.p[axis] - edge);
        const float db = sign * (b.p[axis] - edge);
        if (da >= 0) out[m++] = a;
        // The edge a-b crosses the line, and a corner exactly on it counts as inside. With da = 3
        // and db = -1, t is 3/4, so the new corner lies three quarters of the way to b. The signs
        // differ, so the divisor is not zero.
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            out[m++] = {glm::mix(a.p, b.p, t), glm::mix(a.uv, b.uv, t)};
        }
    }
    return m;
}

}  // namespace

void UIMeshBuilder::Begin(const Mat4& localToScreen, const Color& color, std::optional<Rect> clip) {
    matrix_ = localToScreen;
    color_ = color;
    clip_ = clip;
    texture_.reset();
}

UIDrawCommand& UIMeshBuilder::Target() {
    if (out_.commands.empty() || out_.commands.back().texture != texture_) {
        out_.commands.push_back({});
        out_.commands.back().texture = texture_;
    }
    return out_.commands.back();
}

void UIMeshBuilder::AddTriangle(Vec2 p0, Vec2 uv0, Vec2 p1, Vec2 uv1, Vec2 p2, Vec2 uv2) {
    auto toScreen = [this](Vec2 p) { return Vec2(matrix_ * Vec4(p, 0.0f, 1.0f)); };
    ClipVertex poly[8] = {{toScreen(p0), uv0}, {toScreen(p1), uv1}, {toScreen(p2), uv2}};
    int n = 3;
    if (clip_) {
        const Rect& c = *clip_;
        if (c.width <= 0 || c.height <= 0) return;
        // Four passes; a triangle clipped by a rectangle has at most seven corners.
        ClipVertex tmp[8];
        // The passes swap buffers; after the fourth the result is back in poly, where the fan
        // reads it.
        n = ClipAgainst(poly, n, tmp, 0, c.x, 1.0f);
        n = ClipAgainst(tmp, n, poly, 0, c.XMax(), -1.0f);
        n = ClipAgainst(poly, n, tmp, 1, c.y, 1.0f);
        n = ClipAgainst(tmp, n, poly, 1, c.YMax(), -1.0f);
        if (n < 3) return;
    }
    // Fetched only after clipping, so a triangle cut away entirely opens no empty command.
    UIDrawCommand& cmd = Target();
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < n; ++i) {
        cmd.vertices.push_back({poly[0].p, poly[0].uv, color_});
        cmd.vertices.push_back({poly[i].p, poly[i].uv, color_});
        cmd.vertices.push_back({poly[i + 1].p, poly[i + 1].uv, color_});
    }
}

void UIMeshBuilder::AddQuad(const Rect& r, Vec2 uvTL, Vec2 uvBR) {
    const Vec2 bl(r.x, r.y), tl(r.x, r.YMax()), tr(r.XMax(), r.YMax()), br(r.XMax(), r.y);
    const Vec2 uvBL(uvTL.x, uvBR.y), uvTR(uvBR.x, uvTL.y);
    AddTriangle(bl, uvBL, tl, uvTL, tr, uvTR);
    AddTriangle(tr, uvTR, br, uvBR, bl, uvBL);
}

}  // namespace platform
