/*
 * Derives a canvas's scale from the screen and its scaler, then writes the matching size and
 * placement into the object's own transform. OnEnable registers the canvas with the UISystem and
 * forces a first placement. Later Refresh calls work out the scale again but write nothing while
 * scale, screen and transform still agree.
 */
#include "platform/ui/Canvas.h"

#include "platform/device/Screen.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace platform {

template <>
struct EnumNames<Canvas::RenderMode> {
    static constexpr std::array<const char*, 1> names{"ScreenSpaceOverlay"};
    static_assert(names.size() == static_cast<size_t>(Canvas::RenderMode::COUNT));
};

void Canvas::Fields(FieldSink& f) {
    f("renderMode", &Canvas::renderMode);
    f("sortingOrder", &Canvas::sortingOrder);
}

// Disabled canvases above do not count, so a nested canvas becomes a root when the ones above it
// are disabled.
bool Canvas::IsRootCanvas() const {
    for (SceneObject* p = GetSceneObject().Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) {
        // The canvas found here is a root itself, so the recursion goes one level deep.
        for (SceneObject* p = GetSceneObject().Parent(); p; p = p->Parent())
            if (auto* c = p->GetComponent<Canvas>(); c && c->Enabled() && c->IsRootCanvas()) return c->ScaleFactor();
    }
    const auto* scaler = GetComponent<CanvasScaler>();
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return scaler && scaler->Enabled() ? scaler->ScaleFor(screen) : 1.0f;
}

Vec2 Canvas::Size() const {
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return screen / ScaleFactor();
}

void Canvas::Refresh() {
    if (!IsRootCanvas()) return;
    const float scale = ScaleFactor();
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    RectTransform& rt = EnsureRectTransform(GetSceneObject());
    Transform& t = GetTransform();
    // Catches a position or scale that other code has overwritten. With the default scaler, a 540
    // x 960 screen gives scale 0.5, position (270, 480) and a size of 1080 x 1920 units.
    const bool moved = t.Position() != Vec3(screen * 0.5f, 0.0f) || t.LocalScale() != Vec3(scale, scale, 1.0f);
    if (scale == appliedScale_ && screen == appliedScreen_ && !moved) return;
    appliedScale_ = scale;
    appliedScreen_ = screen;
    // Driven values: the canvas covers the screen with its pivot at the centre.
    t.SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(Vec3(scale, scale, 1.0f));
    rt.SetPivot(Vec2(0.5f));
    rt.SetAnchors(Vec2(0.0f), Vec2(0.0f));
    rt.SetSizeDelta(screen / scale);
    t.SetPosition(Vec3(screen * 0.5f, 0.0f));
    rt.Sync(true);
}

void Canvas::Awake() {
    EnsureRectTransform(GetSceneObject());
    UISystem::Get().EnsureEventSystem();
}

void Canvas::OnEnable() {
    UISystem::Get().AddCanvas(*this);
    // ScaleFor gives positive factors, so -1 cannot match and Refresh writes the full placement.
    appliedScale_ = -1;
    Refresh();
}

void Canvas::OnDisable() {
    if (Engine* e = Engine::Current())
        if (auto* ui = e->FindSystem<UISystem>()) ui->RemoveCanvas(*this);
}

}  // namespace platform
