/*
 * Gives UI tests a world to build canvases and elements in, to feed pointer input to and to step
 * frame by frame. Tests derive from the fixture, make a canvas first and hang elements under it.
 * Layout values go into rect transforms, pointer events into the engine's input, and results come
 * back from the UI system's draw list. The free functions compare rectangles and measure triangles
 * without needing a world.
 */
#pragma once
// A headless world with the UI types registered and helpers to build canvases and
// elements in code and to read the frame's draw list.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RegisterUI.h"
#include "platform/ui/UISystem.h"
#include "support/TestWorld.h"

namespace uitest {

using namespace platform;

struct ElementSpec {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
};

class UIScene : public ::testing::Test {
protected:
    // The world member is already built when this body runs, so the UI types are registered after
    // the world exists and before a test creates an object.
    UIScene() { RegisterUIComponents(); }

    SceneObject* MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
        SceneObject* o = world.Create(name);
        o->AddComponent<RectTransform>();
        o->AddComponent<CanvasScaler>();
        o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }

    // The rect transform is added and laid out first. The fold then adds the requested components
    // from left to right, so each finds the layout in place.
    template <class... Components>
    SceneObject* Element(SceneObject* parent, const std::string& name, const ElementSpec& layout = {}) {
        SceneObject* o = world.GetScene().CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(layout.anchorMin, layout.anchorMax);
        rt->SetPivot(layout.pivot);
        rt->SetSizeDelta(layout.sizeDelta);
        rt->SetAnchoredPosition(layout.anchoredPosition);
        (o->AddComponent<Components>(), ...);
        return o;
    }

    Input& In() { return world.GetEngine().GetInput(); }

    // Down, moves (one per frame), up, each in its own frame.
    void Drag(std::initializer_list<Vec2> path) {
        // The path needs at least one point, as the first is read unchecked. Points {a, b, c} give
        // down at a, moves to b and c, and up at c, over four frames.
        auto it = path.begin();
        In().PointerDown(*it);
        world.Frames(1);
        for (++it; it != path.end(); ++it) {
            In().PointerMove(*it);
            world.Frames(1);
        }
        In().PointerUp(*(path.end() - 1));
        world.Frames(1);
    }

    const UIDrawList& Draw() { return UISystem::Get().DrawList(); }

    // Bounds of every vertex in the draw list, and how many there are.
    Rect DrawnBounds(int* vertexCount = nullptr) {
        // The limits start inverted so that the first vertex replaces both. With no vertices they
        // would stay inverted, which is why the return falls back to a default Rect.
        Vec2 lo(1e9f), hi(-1e9f);
        int n = 0;
        for (const auto& c : Draw().commands)
            for (const auto& v : c.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                ++n;
            }
        if (vertexCount) *vertexCount = n;
        return n ? Rect::MinMax(lo, hi) : Rect{};
    }

    testing_support::TestWorld world;
};

inline void ExpectRectNear(const Rect& got, const Rect& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.width, want.width, tol);
    EXPECT_NEAR(got.height, want.height, tol);
}

// Half the absolute cross product, so winding does not matter: (0,0), (4,0), (0,3) gives |4*3 -
// 0*0| * 0.5 = 6.
inline float TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

}  // namespace uitest
