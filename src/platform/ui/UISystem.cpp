/*
 * Turns the registered canvases into placed rectangles, a draw list and pointer hits. Render
 * drives the frame: it hooks the renderer, runs the layout pass, then builds the list from the
 * transforms that pass has synced. Drawing and ray casting share one tree walk, which carries
 * alpha, clipping and ray blocking from parent to child, so what is on top on screen is also what
 * a pointer hits. Canvas references that no longer resolve are dropped when the list is read or a
 * canvas is removed.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIMesh.h"

namespace platform {

UISystem& UISystem::Get() { return Engine::Current()->GetSystem<UISystem>(); }

// Finds the system without creating it, so the renderer's callback gets nullptr, not a new UI
// system, when there is no engine or no UI.
const UIDrawList* UISystem::CurrentDrawList() {
    Engine* e = Engine::Current();
    UISystem* ui = e ? e->FindSystem<UISystem>() : nullptr;
    return ui ? &ui->drawList_ : nullptr;
}

void UISystem::AddCanvas(Canvas& canvas) {
    // A canvas listed twice would be laid out, drawn and ray cast twice.
    for (const Ref<Canvas>& c : canvases_)
        if (c.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UISystem::RootCanvases() {
    // Has to run first: the loop below dereferences each reference without a check.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& c : canvases_)
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c.Get());
    // The sort must be stable to keep ties in registration order: A(1), B(0), C(1) becomes B, A,
    // C.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void UISystem::RefreshCanvases() {
    for (Canvas* c : RootCanvases()) c->Refresh();
}

EventSystem* UISystem::CurrentEventSystem() const { return eventSystem_.Get(); }
void UISystem::SetCurrentEventSystem(EventSystem* system) { eventSystem_ = Ref<EventSystem>(system); }

void UISystem::EnsureEventSystem() {
    // The flag stops a nested call, made while the object is being built, from creating a second
    // event system.
    if (eventSystem_ || creatingEventSystem_) return;
    Engine* e = Engine::Current();
    if (!e) return;
    creatingEventSystem_ = true;
    SceneObject* o = e->GetScene().CreateObject("EventSystem");
    // The new component is not stored here; eventSystem_ changes only through
    // SetCurrentEventSystem, and until that is called a later call would create another.
    o->AddComponent<EventSystem>();
    creatingEventSystem_ = false;
}

void UISystem::Render() {
    HookRenderer();
    UpdateLayout();
    // A renderer that draws nothing (headless) never reads the list; layout still runs,
    // because pointer rays and the game read the placed rectangles.
    Engine* e = Engine::Current();
    RenderSystem* r = e ? e->FindSystem<RenderSystem>() : nullptr;
    if (r && !r->Drawing()) {
        // Without this, CurrentDrawList would keep returning the triangles of the last frame that
        // was drawn.
        drawList_.Clear();
        return;
    }
    BuildDrawList();
}

void UISystem::HookRenderer() {
    // The renderer may appear after the UI; hook it the first frame it exists.
    Engine* e = Engine::Current();
    RenderSystem* r = e ? e->FindSystem<RenderSystem>() : nullptr;
    // Hooks each renderer once; one at a different address is hooked again. The callback captures
    // nothing and looks the UI up on each call, so it holds no pointer to this system.
    if (!r || r == hooked_) return;
    r->SetUIDrawListSource([] { return UISystem::CurrentDrawList(); });
    hooked_ = r;
}

void UISystem::UpdateLayout() {
    for (Canvas* c : RootCanvases()) {
        c->Refresh();
        LayoutWalk(c->GetSceneObject());
    }
}

// Works strictly top-down: an object syncs its own rectangle, its layout groups then arrange from
// that, and only afterwards are the children visited. Stopping at an inactive object skips its
// whole subtree.
void UISystem::LayoutWalk(SceneObject& o) {
    if (!o.ActiveSelf()) return;
    if (auto* rt = o.GetComponent<RectTransform>()) rt->Sync(false);
    for (const auto& c : o.Components())
        if (auto* group = SceneObject::As<LayoutGroup>(c.get()); group && c->Enabled()) group->ApplyLayout();
    for (const auto& child : o.Children()) LayoutWalk(*child);
}

// The state is passed by value, so a change made here reaches this object and its descendants but
// not its siblings. Components are scanned twice: the first scan completes the state, so a group
// or mask listed after a graphic still affects it. Nested groups of alpha 0.5 give 0.25, while an
// inner one with ignoreParentGroups gives 0.5; the clip is inherited in both cases.
template <class Visitor>
void UISystem::Walk(SceneObject& o, WalkState state, Visitor& visit) {
    if (!o.ActiveSelf()) return;
    RectTransform* rt = o.GetComponent<RectTransform>();
    bool hideOwnGraphics = false;
    for (const auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        if (auto* g = SceneObject::As<CanvasGroup>(c.get())) {
            if (g->ignoreParentGroups) {
                state.alpha = g->alpha;
                state.blocksRaycasts = g->blocksRaycasts;
            } else {
                state.alpha *= g->alpha;
                state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            }
        } else if (auto* m = SceneObject::As<Mask>(c.get()); rt && (m || SceneObject::As<RectMask2D>(c.get()))) {
            // Nested masks can only shrink the clip, and masks that do not overlap leave a
            // zero-size rectangle. An object without a RectTransform does not clip.
            const Rect own = rt->ScreenRect();
            state.clip = state.clip ? state.clip->Intersect(own) : own;
            // The mask's own graphics are still visited, only flagged as not drawn, so a ray can
            // hit them.
            if (m && !m->showMaskGraphic) hideOwnGraphics = true;
        }
    }
    if (rt) {
        for (const auto& c : o.Components()) {
            if (!c->Enabled()) continue;
            if (auto* g = SceneObject::As<Graphic>(c.get())) visit(*g, *rt, state, !hideOwnGraphics);
        }
    }
    for (const auto& child : o.Children()) Walk(*child, state, visit);
}

UISystem::Hit UISystem::Raycast(Vec2 screen) {
    Hit hit;
    for (Canvas* canvas : RootCanvases()) {
        canvas->Refresh();
        WalkState root;
        root.pixelsPerUnit = canvas->ScaleFactor();
        // Later in draw order is on top, so the last hit wins.
        auto visit = [&](Graphic& g, RectTransform& rt, const WalkState& s, bool) {
            // Alpha and the drawn flag are ignored here, so a fully transparent graphic can still
            // take the hit.
            if (!s.blocksRaycasts || !g.IsRaycastTarget()) return;
            if (s.clip && !s.clip->Contains(screen)) return;
            if (!rt.ContainsScreenPoint(screen)) return;
            hit.object = &rt.GetSceneObject();
            hit.graphic = &g;
        };
        Walk(canvas->GetSceneObject(), root, visit);
    }
    return hit;
}

void UISystem::BuildDrawList() {
    drawList_.Clear();
    UIMeshBuilder mesh(drawList_);
    for (Canvas* canvas : RootCanvases()) {
        WalkState root;
        root.pixelsPerUnit = canvas->ScaleFactor();
        auto visit = [&](Graphic& g, RectTransform& rt, const WalkState& s, bool drawn) {
            if (!drawn) return;
            const Color base = g.GetColor();
            const Color tint = g.Tint();
            // Group alpha scales only the alpha channel: base 0.8, tint 0.5 and group 0.5 give
            // 0.2. At zero the graphic is skipped before it generates any geometry.
            const Color c{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a * s.alpha};
            if (c.a <= 0.0f) return;
            mesh.Begin(rt.LocalToScreen(), c, s.clip);
            mesh.SetPixelsPerUnit(s.pixelsPerUnit);
            g.Populate(mesh, rt);
        };
        Walk(canvas->GetSceneObject(), root, visit);
    }
}

}  // namespace platform
