// Rect maths, canvas scaling, layout groups and what the draw list holds.
#include <cmath>

#include "UITestScene.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

// Builds small UI trees, steps the world and compares the resulting rectangles, draw commands and
// glyph quads with numbers worked out by hand. The fixtures add nothing to UIScene; they group the
// tests by subject. A typical test makes a canvas, adds elements under it, runs a frame and reads
// a RectTransform or the list behind Draw(). Scaling, layout groups and drawing are read after a
// frame, while plain rect maths and text layout are queried directly. Expected positions assume a
// 1080 x 1920 screen unless a test sets another size, with y growing upwards.
class RectMath : public UIScene {};

TEST_F(RectMath, RectAndScreenPlacementFollowAnchorsPivotAndSize) {
    // A 400 x 200 parent centred on the 1080 x 1920 canvas: its lower-left corner is at
    // (340, 860) on the screen.
    SceneObject* canvas = MakeCanvas();
    SceneObject* parent = Element(canvas, "Parent", {.sizeDelta = {400, 200}});
    // Size is the parent's size times the anchor span, plus sizeDelta, so the stretched case is
    // 400 - 20 by 200 - 40. The local rectangle starts at minus pivot times size: a centred pivot
    // on 380 x 160 gives (-190, -80).
    struct Case {
        const char* name;
        ElementSpec layout;
        Rect local;   // own rectangle about the pivot
        Rect screen;  // screen pixels
    } cases[] = {
        {"centred point anchors", {.sizeDelta = {100, 50}}, {-50, -25, 100, 50}, {490, 935, 100, 50}},
        {"stretch with margins",
         {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-20, -40}},
         {-190, -80, 380, 160},
         {350, 880, 380, 160}},
        {"top-left corner",
         {.anchorMin = {0, 1},
          .anchorMax = {0, 1},
          .pivot = {0, 1},
          .anchoredPosition = {10, -10},
          .sizeDelta = {50, 30}},
         {0, -30, 50, 30},
         {350, 1020, 50, 30}},
        {"bottom strip, pivot at its base",
         {.anchorMin = {0, 0},
          .anchorMax = {1, 0},
          .pivot = {0.5f, 0},
          .anchoredPosition = {0, 5},
          .sizeDelta = {0, 40}},
         {-200, 0, 400, 40},
         {340, 865, 400, 40}},
        {"right half, offset pivot",
         {.anchorMin = {0.5f, 0},
          .anchorMax = {1, 1},
          .pivot = {1, 0.5f},
          .anchoredPosition = {-10, 0},
          .sizeDelta = {0, 0}},
         {-200, -100, 200, 200},
         {530, 860, 200, 200}},
    };
    // In the right-half case the anchors span 200 units and the pivot's reference point is the
    // parent's right edge, 340 + 400 = 740. The offset of -10 puts the pivot at 730, so the 200
    // wide rectangle starts at 530.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rt = Element(parent, c.name, c.layout)->GetComponent<RectTransform>();
        ExpectRectNear(rt->GetRect(), c.local);
        ExpectRectNear(rt->ScreenRect(), c.screen);
    }
}

// The setters leave the stored offset and size alone, so the rectangle jumps on the screen instead
// of being compensated. The steps build on each other's state, so reordering them needs new
// expected numbers.
TEST_F(RectMath, ChangingPivotOrAnchorsKeepsPositionAndSizeDelta) {
    SceneObject* canvas = MakeCanvas();
    auto* rt =
        Element(canvas, "E", {.anchoredPosition = {30, 40}, .sizeDelta = {100, 60}})->GetComponent<RectTransform>();
    // The pivot is at the canvas centre plus the offset, (570, 1000). Half the size comes off on
    // each axis: 570 - 50 = 520 and 1000 - 30 = 970.
    ExpectRectNear(rt->ScreenRect(), {520, 960 + 40 - 30, 100, 60});

    rt->SetPivot({0, 0});
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(30, 40));
    EXPECT_EQ(rt->SizeDelta(), Vec2(100, 60));
    ExpectRectNear(rt->ScreenRect(), {570, 1000, 100, 60});  // the rectangle moved, not the pivot

    // With anchors and pivot all at the lower left, the anchored position is the rectangle's own
    // corner on the screen.
    rt->SetAnchors({0, 0}, {0, 0});
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(30, 40));
    ExpectRectNear(rt->ScreenRect(), {30, 40, 100, 60});

    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_FLOAT_EQ(rt->Size().x, 250);
    // The anchors now span the whole 1080 width, so a width of 250 is stored as a delta of 250 -
    // 1080 = -830. With the point anchors above, the delta is the width itself.
    rt->SetAnchors({0, 0}, {1, 0});
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 250 - 1080);
}

TEST_F(RectMath, TransformMovedByOtherCodeIsReadBackAsAnchoredPosition) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* parent = Element(canvas, "Parent",
                                  {.anchorMin = {0, 0},
                                   .anchorMax = {0, 0},
                                   .pivot = {0, 0},
                                   .anchoredPosition = {100, 100},
                                   .sizeDelta = {400, 400}});
    // The anchor is the parent's upper-right corner, at 100 + 400 = 500 on both axes, so a pivot
    // moved to (450, 480) reads back as (-50, -20).
    auto* rt = Element(parent, "Child", {.anchorMin = {1, 1}, .anchorMax = {1, 1}})->GetComponent<RectTransform>();
    // A world-position tween writes the Transform; the anchored position follows.
    rt->GetTransform().SetPosition({450, 480, 0});
    EXPECT_NEAR(rt->AnchoredPosition().x, -50, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().y, -20, 1e-3f);
    // And the parent growing keeps that anchored position, moving the child with its anchor.
    parent->GetComponent<RectTransform>()->SetSizeDelta({600, 400});
    // The corner the child hangs from has moved to x 100 + 600 = 700, and 700 - 50 = 650.
    EXPECT_NEAR(rt->Position().x, 650, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().x, -50, 1e-3f);
}

class CanvasScaling : public UIScene {};

TEST_F(CanvasScaling, UnitsFollowTheScreenSize) {
    // The scale blends width / 1080 and height / 1920 in log space, weighted by match. At 1080 x
    // 2400 the ratios are 1 and 1.25, so match 0 gives 1, match 1 gives 1.25 and match 0.5 gives
    // about 1.118.
    struct Case {
        int w, h;
        float match;
        float scale;
    } cases[] = {
        {1080, 1920, 0.5f, 1.0f},
        {540, 960, 0.5f, 0.5f},
        {2160, 3840, 0.0f, 2.0f},
        {1080, 2400, 0.0f, 1.0f},                     // a tall phone matched on width
        {1080, 2400, 1.0f, 1.25f},                    // ... on height
        {1920, 1080, 0.5f, 1.0f},                     // 2^((log2(16/9) + log2(9/16)) / 2)
        {1080, 2400, 0.5f, std::sqrt(1.0f * 1.25f)},  // geometric mean
    };
    SceneObject* canvas = MakeCanvas();
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    // One box serves all the cases, so its placement must also follow a scale that changes on a
    // live canvas.
    auto* box = Element(canvas, "Box", {.sizeDelta = {200, 100}})->GetComponent<RectTransform>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        Screen::SetSize(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        // The scale is read after a frame, once the scaler has had its chance to see both the new
        // screen size and the new match.
        world.Frames(1);
        auto* cv = canvas->GetComponent<Canvas>();
        EXPECT_NEAR(cv->ScaleFactor(), c.scale, 1e-4f);
        // The canvas's own size is in units, so it is the screen divided by the scale: 1080 x 2400
        // matched on height gives 864 x 1920.
        EXPECT_NEAR(cv->Size().x, c.w / c.scale, 1e-2f);
        EXPECT_NEAR(cv->Size().y, c.h / c.scale, 1e-2f);
        // A centred 200 x 100 box covers 200 x 100 units of screen, scaled.
        ExpectRectNear(box->ScreenRect(),
                       {c.w * 0.5f - 100 * c.scale, c.h * 0.5f - 50 * c.scale, 200 * c.scale, 100 * c.scale}, 1e-2f);
    }
}

// Both ratios are 0.5 here, so the result doesn't depend on the scaler's match. The image spans
// 1080 x 1920 units, yet the drawn vertices must come out in screen pixels.
TEST_F(CanvasScaling, StretchedScreenFillsTheScreenAtHalfResolution) {
    Screen::SetSize(540, 960);
    SceneObject* canvas = MakeCanvas();
    Element<Image>(canvas, "Full", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    world.Frames(1);
    ExpectRectNear(DrawnBounds(), {0, 0, 540, 960});
}

class GridLayout : public UIScene {};

// Five cells reach a second row with either two or three columns. Child 0 shows the start corner,
// child 1 the step along the row and child 3 the wrap: it opens the second row when there are
// three columns and is that row's second cell when there are two.
TEST_F(GridLayout, ChildrenTakeCellsInTheLayoutPass) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        int count;
        GridLayoutGroup::Corner corner;
        // Expected top-left corners of children 0, 1 and 3, relative to the grid's top-left.
        Vec2 c0, c1, c3;
    } cases[] = {
        // Width 340 - padding 10 + spacing 10 over 110 per cell: 3 flexible columns.
        {"flexible",
         GridLayoutGroup::Constraint::Flexible,
         0,
         GridLayoutGroup::Corner::UpperLeft,
         {5, -8},
         {115, -8},
         {5, -118}},
        {"two fixed columns",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         {5, -8},
         {115, -8},
         {115, -118}},
        {"from the upper right",
         GridLayoutGroup::Constraint::Flexible,
         0,
         GridLayoutGroup::Corner::UpperRight,
         {225, -8},
         {115, -8},
         {225, -118}},
    };
    // Three columns and two gaps take 320 of the 330 units inside the padding. Starting from the
    // upper right reverses the order within that block, which itself stays at the left padding, so
    // child 0 is at 5 + 2 * 110 = 225 and not against the right edge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* canvas = MakeCanvas();
        // Anchors and pivot at the top left pin the grid's corner to the canvas's corner, the
        // origin that the expected values are measured from.
        SceneObject* grid = Element<GridLayoutGroup>(
            canvas, "Grid", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .sizeDelta = {340, 600}});
        auto* g = grid->GetComponent<GridLayoutGroup>();
        g->cellSize = {100, 100};
        g->spacing = {10, 10};
        g->padding = {5, 5, 8, 0};
        g->constraint = c.constraint;
        g->constraintCount = c.count;
        g->startCorner = c.corner;
        std::vector<RectTransform*> kids;
        for (int i = 0; i < 5; ++i)
            kids.push_back(Element<Image>(grid, "Cell" + std::to_string(i), {.sizeDelta = {30, 30}})
                               ->GetComponent<RectTransform>());
        Element<Image>(grid, "Hidden")->SetActive(false);  // inactive children take no cell
        world.Frames(1);
        const Vec2 gridTopLeft(0, 1920);
        auto topLeft = [&](int i) {
            // A Rect's y is its lower edge, so the top comes from YMax(). Places below the grid's
            // top give negative offsets.
            const Rect r = kids[i]->ScreenRect();
            return Vec2(r.x, r.YMax()) - gridTopLeft;
        };
        // The cells were created at 30 x 30; the group must overwrite that with cellSize.
        EXPECT_EQ(kids[0]->Size(), Vec2(100, 100));
        EXPECT_NEAR(topLeft(0).x, c.c0.x, 1e-3f);
        EXPECT_NEAR(topLeft(0).y, c.c0.y, 1e-3f);
        EXPECT_NEAR(topLeft(1).x, c.c1.x, 1e-3f);
        EXPECT_NEAR(topLeft(1).y, c.c1.y, 1e-3f);
        EXPECT_NEAR(topLeft(3).x, c.c3.x, 1e-3f);
        EXPECT_NEAR(topLeft(3).y, c.c3.y, 1e-3f);
        // Every case builds its own canvas, so the old one is destroyed and a frame is run before
        // the next case starts.
        world.GetScene().Destroy(canvas);
        world.Frames(1);
    }
}

// Unlike the grid, this group only positions its children and leaves their sizes as they were.
TEST_F(GridLayout, HorizontalGroupLinesChildrenUpAtTheirOwnSizes) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* row = Element<HorizontalLayoutGroup>(canvas, "Row", {.sizeDelta = {500, 100}});
    auto* h = row->GetComponent<HorizontalLayoutGroup>();
    h->spacing = 20;
    h->childAlignment = TextAnchor::MiddleCenter;
    auto* a = Element<Image>(row, "A", {.sizeDelta = {100, 40}})->GetComponent<RectTransform>();
    auto* b = Element<Image>(row, "B", {.sizeDelta = {60, 80}})->GetComponent<RectTransform>();
    world.Frames(1);
    // 180 wide in a 500 wide row, centred: starts 160 in; the row's left edge is x 290.
    ExpectRectNear(a->ScreenRect(), {450, 940, 100, 40});
    // B starts after A and the gap, 450 + 100 + 20 = 570. Each child is centred on y 960 by its
    // own height, hence 940 for the 40 high one and 920 for the 80 high one.
    ExpectRectNear(b->ScreenRect(), {570, 920, 60, 80});
}

class DrawList : public UIScene {};

// The tints act as name tags: read in vertex order, they give the painting order from back to
// front.
TEST_F(DrawList, LaterChildrenAndHigherCanvasesDrawOnTop) {
    SceneObject* low = MakeCanvas(5, "Low");
    SceneObject* high = MakeCanvas(-1, "High");
    // The order is changed after the canvas was made, so sorting has to use the field's value at
    // the time of the frame. High's image is also created first, which rules out creation order as
    // the cause of a pass.
    high->GetComponent<Canvas>()->sortingOrder = 10;
    auto tint = [](SceneObject* o, Color c) { o->GetComponent<Image>()->color = c; };
    tint(Element<Image>(high, "H"), {0, 0, 1, 1});
    tint(Element<Image>(low, "First"), {1, 0, 0, 1});
    // Panel has no graphic and adds no quad. Its child must still be painted at the panel's place
    // among the siblings, between First and Last, so the walk is depth first.
    SceneObject* panel = Element(low, "Panel");
    tint(Element<Image>(panel, "InPanel"), {0, 1, 0, 1});
    tint(Element<Image>(low, "Last"), {1, 1, 0, 1});
    world.Frames(1);
    std::vector<Color> order;
    // A plain image is two triangles, six vertices, so a step of six picks one colour per image
    // however the quads are batched into commands.
    for (const auto& c : Draw().commands)
        for (size_t i = 0; i < c.vertices.size(); i += 6) order.push_back(c.vertices[i].color);
    const std::vector<Color> want = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}};
    EXPECT_EQ(order, want);

    // A child added now lands on top of its canvas.
    tint(Element<Image>(low, "Newest"), {1, 1, 1, 0.5f});
    world.Frames(1);
    order.clear();
    for (const auto& c : Draw().commands)
        for (size_t i = 0; i < c.vertices.size(); i += 6) order.push_back(c.vertices[i].color);
    ASSERT_EQ(order.size(), 5u);
    // Index 3 is the last slot of the low canvas, after red, green and yellow. The blue image of
    // the higher canvas still follows at index 4.
    EXPECT_EQ(order[3], (Color{1, 1, 1, 0.5f}));
}

TEST_F(DrawList, HiddenSubtreesDisabledGraphicsAndGroupAlpha) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* screen = Element<Image>(canvas, "Screen", {.sizeDelta = {300, 300}});
    Element<Image>(screen, "Child", {.sizeDelta = {10, 10}});
    SceneObject* shown = Element<Image, CanvasGroup>(canvas, "Shown", {.sizeDelta = {20, 20}});
    shown->GetComponent<CanvasGroup>()->alpha = 0.5f;
    shown->GetComponent<Image>()->color = {1, 1, 1, 0.5f};
    // Deactivating Screen takes Child away with it, which leaves Shown's quad alone: 20 x 20 about
    // the canvas centre, six vertices.
    screen->SetActive(false);
    world.Frames(1);
    int n = 0;
    ExpectRectNear(DrawnBounds(&n), {530, 950, 20, 20});
    EXPECT_EQ(n, 6);
    // The group's alpha multiplies the image's own: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Draw().commands[0].vertices[0].color.a, 0.25f);

    screen->SetActive(true);
    screen->GetComponent<Image>()->SetEnabled(false);  // its child still draws
    world.Frames(1);
    DrawnBounds(&n);
    // Child and Shown give six vertices each. Disabling a graphic removes just its own quad, where
    // deactivating the object hid the whole subtree.
    EXPECT_EQ(n, 12);
}

TEST_F(DrawList, MaskClipsChildrenToItsRectangle) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* view = Element<RectMask2D>(canvas, "View", {.sizeDelta = {100, 100}});
    Element<Image>(view, "Wide", {.anchoredPosition = {75, 0}, .sizeDelta = {100, 20}});
    world.Frames(1);
    // The mask covers x 490 to 590 and the image 565 to 665, so a strip 25 wide is left. The
    // vertices themselves are cut, which is why the drawn bounds shrink.
    ExpectRectNear(DrawnBounds(), {565, 950, 25, 20});
    // The clipped part keeps its texture coordinates: u runs to a quarter across.
    float maxU = 0;
    // The visible 25 of 100 units end at u = 0.25. Squeezing the whole texture into the strip
    // would give 1 here.
    for (const auto& v : Draw().commands[0].vertices) maxU = std::max(maxU, v.uv.x);
    EXPECT_NEAR(maxU, 0.25f, 1e-4f);
}

TEST_F(DrawList, TheRendererReceivesTheFramesList) {
    RenderSystem* render = RenderSystem::Current();
    ASSERT_NE(render, nullptr);
    Element<Image>(MakeCanvas(), "Box");
    world.Frames(1);
    // Compares addresses: the renderer must point at the UI system's own list and not at a copy. A
    // mismatch ends the test before the next line follows the pointer.
    ASSERT_EQ(render->LastFrame().ui, &UISystem::Get().DrawList());
    EXPECT_EQ(render->LastFrame().ui->commands.at(0).vertices.size(), 6u);
}

TEST_F(DrawList, ARendererThatDoesNotDrawGetsNoListWhileLayoutAndRaysGoOn) {
    RenderSystem* render = RenderSystem::Current();
    ASSERT_NE(render, nullptr);
    SceneObject* canvas = MakeCanvas();
    SceneObject* box = Element<Image>(canvas, "Box", {.anchoredPosition = {0, 0}});
    render->SetDrawing(false);
    world.Frames(1);
    EXPECT_TRUE(Draw().commands.empty());
    // Layout still places the element: a ray at its new place finds it.
    box->GetComponent<RectTransform>()->SetAnchoredPosition({200, 0});
    world.Frames(1);
    // The ray is aimed at the moved rectangle, 200 units right of the canvas centre, so a hit
    // shows that the new position was used.
    const Vec2 centre = box->GetComponent<RectTransform>()->ScreenRect().Center();
    EXPECT_EQ(UISystem::Get().Raycast(centre).object, box);
    // Switching drawing back on must be enough to refill the list in the next frame, with no
    // change to any element.
    render->SetDrawing(true);
    world.Frames(1);
    ASSERT_EQ(Draw().commands.size(), 1u);
    EXPECT_EQ(render->LastFrame().ui, &Draw());
}

TEST_F(DrawList, MixinLookupsAnswerLikeDynamicCastEveryTime) {
    // The component lookup remembers where a class keeps its mixin; later lookups of the same
    // class, on other objects, must land on that object's own mixin.
    SceneObject* canvas = MakeCanvas();
    // Each round makes new objects of the same classes. A lookup that remembered a pointer, and
    // not a position inside the object, would answer with an earlier round's component.
    for (int round = 0; round < 3; ++round) {
        SceneObject* row = Element<HorizontalLayoutGroup, Image>(canvas, "Row" + std::to_string(round));
        SceneObject* label = Element<Text>(row, "Label");
        for (SceneObject* o : {row, label})
            for (const auto& c : o->Components()) {
                // dynamic_cast is the reference answer, null included: for a component without the
                // mixin both sides must be null.
                EXPECT_EQ(SceneObject::As<Graphic>(c.get()), dynamic_cast<Graphic*>(c.get()));
                EXPECT_EQ(SceneObject::As<LayoutGroup>(c.get()), dynamic_cast<LayoutGroup*>(c.get()));
            }
        // The upcast adjusts the pointer to the mixin base, so this expects the address of the
        // Graphic part inside this row's own Image.
        EXPECT_EQ(row->GetComponent<Graphic>(), static_cast<Graphic*>(row->GetComponent<Image>()));
        EXPECT_EQ(label->GetComponent<Graphic>(), static_cast<Graphic*>(label->GetComponent<Text>()));
        // The label's parent has a layout group but the label has none, so the lookup must stay on
        // the object itself.
        EXPECT_EQ(label->GetComponent<LayoutGroup>(), nullptr);
    }
}

class FilledImage : public UIScene {};

TEST_F(FilledImage, FillCoversTheRightPartOfTheRectangle) {
    using M = Image::FillMethod;
    // Bounds alone can't prove a fill: the three-quarter sweep has the bounds of the full
    // rectangle, and only its area shows the missing quarter.
    struct Case {
        const char* name;
        M method;
        int origin;
        bool clockwise;
        float amount;
        Rect bounds;  // of the drawn vertices, relative to the 200 x 100 rect's lower-left
        float areaFraction;
    } cases[] = {
        {"horizontal quarter from the left", M::Horizontal, 0, true, 0.25f, {0, 0, 50, 100}, 0.25f},
        {"horizontal quarter from the right", M::Horizontal, 1, true, 0.25f, {150, 0, 50, 100}, 0.25f},
        {"vertical 0.6 from the top", M::Vertical, 1, true, 0.6f, {0, 40, 200, 60}, 0.6f},
        {"radial quarter from the bottom, clockwise", M::Radial360, 0, true, 0.25f, {0, 0, 100, 50}, 0.25f},
        {"radial quarter from the bottom, anticlockwise", M::Radial360, 0, false, 0.25f, {100, 0, 100, 50}, 0.25f},
        {"radial half from the top", M::Radial360, 2, true, 0.5f, {100, 0, 100, 100}, 0.5f},
        {"radial eighth from the right", M::Radial360, 1, true, 0.125f, {100, 0, 100, 50}, 0.125f},
        {"radial three quarters", M::Radial360, 0, true, 0.75f, {0, 0, 200, 100}, 0.75f},
    };
    SceneObject* canvas = MakeCanvas();
    // Pinned to the screen's lower-left corner, so screen positions equal the table's
    // rect-relative numbers.
    SceneObject* o = Element<Image>(
        canvas, "Bar", {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .sizeDelta = {200, 100}});
    auto* img = o->GetComponent<Image>();
    img->type = Image::Type::Filled;
    // Radial sweeps follow the rectangle's proportions, not true angles. An eighth from the right
    // ends at the lower-right corner, a triangle of 100 * 50 / 2 = 2500, which is 0.125 of 20000;
    // a true 45 degree sweep would cover 3750.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.amount);
        world.Frames(1);
        ExpectRectNear(DrawnBounds(), c.bounds, 1e-2f);
        float area = 0;
        for (const auto& cmd : Draw().commands)
            for (size_t i = 0; i + 2 < cmd.vertices.size(); i += 3)
                area +=
                    TriangleArea(cmd.vertices[i].position, cmd.vertices[i + 1].position, cmd.vertices[i + 2].position);
        EXPECT_NEAR(area, c.areaFraction * 200 * 100, 1.0f);
    }
    // The setter clamps, -3 to 0 and 7 to 1. An empty fill must produce no command at all.
    img->SetFillAmount(-3);
    EXPECT_EQ(img->FillAmount(), 0.0f);
    world.Frames(1);
    EXPECT_TRUE(Draw().commands.empty());
    img->SetFillAmount(7);
    EXPECT_EQ(img->FillAmount(), 1.0f);
}

TEST_F(FilledImage, SpriteQuadMapsTheTopRowToTheTopEdge) {
    SceneObject* canvas = MakeCanvas();
    auto* img = Element<Image>(canvas, "Icon", {.sizeDelta = {50, 50}})->GetComponent<Image>();
    // Two by two pixels at four bytes each make the 16 bytes.
    img->sprite = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255));
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Vertical;
    img->SetFillAmount(0.5f);  // bottom half: rows v 0.5 .. 1
    world.Frames(1);
    ASSERT_EQ(Draw().commands.size(), 1u);
    EXPECT_EQ(Draw().commands[0].texture, img->sprite);
    for (const auto& v : Draw().commands[0].vertices) {
        // The icon spans y 935 to 985, so its lower half ends at 960. The threshold of 959 sorts
        // the vertices into that upper edge, at v 0.5, and the bottom edge, at v 1.
        const float expectV = v.position.y > 960.0f - 1.0f ? 0.5f : 1.0f;  // top of the part: mid-texture
        EXPECT_NEAR(v.uv.y, expectV, 1e-4f);
    }
}

class TextLabel : public UIScene {};

TEST_F(TextLabel, GlyphQuadsStayInsideTheRectangleAndFollowAlignment) {
    ASSERT_TRUE(Font::Default());
    SceneObject* canvas = MakeCanvas();
    // The last text has no space to break at, so reaching two lines means that the word itself is
    // split.
    struct Case {
        const char* name;
        TextAnchor alignment;
        const char* text;
        int minLines;
    } cases[] = {
        {"upper left, wrapped", TextAnchor::UpperLeft, "The quick brown fox jumps", 2},
        {"middle centre, two paragraphs", TextAnchor::MiddleCenter, "Level\n12", 2},
        {"lower right, one word longer than the line", TextAnchor::LowerRight, "Supercalifragilisticexpialidocious", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* t = Element<Text>(canvas, c.name, {.sizeDelta = {300, 200}})->GetComponent<Text>();
        t->text = c.text;
        t->fontSize = 40;
        t->alignment = c.alignment;
        // Layout() is called directly, so no frame is needed. Its quads share GetRect()'s space,
        // local units about the pivot: here -150 to 150 by -100 to 100.
        const TextLayout& layout = t->Layout(1.0f);
        EXPECT_GE(layout.lineCount, c.minLines);
        ASSERT_FALSE(layout.glyphs.empty());
        const Rect r = t->GetComponent<RectTransform>()->GetRect();
        // Starts inverted so that the first glyph sets both corners; the check for empty glyphs
        // above makes sure there is one.
        Vec2 lo(1e9f), hi(-1e9f);
        // Ink may reach a pixel past the pen where a glyph has a negative side bearing ('j').
        const float tol = 1.01f;
        for (const auto& g : layout.glyphs) {
            EXPECT_GE(g.quad.x, r.x - tol);
            EXPECT_LE(g.quad.XMax(), r.XMax() + tol);
            EXPECT_GE(g.quad.y, r.y - tol);
            EXPECT_LE(g.quad.YMax(), r.YMax() + tol);
            lo = glm::min(lo, g.quad.Min());
            hi = glm::max(hi, g.quad.Max());
        }
        // The fractions run from 0 at the left and the top to 1 at the right and the bottom, so fy
        // 0 is measured against YMax(). Vertically centred text gets no edge check.
        const float fx = AnchorFractionX(c.alignment), fy = AnchorFractionFromTop(c.alignment);
        // The ink sits against the aligned edge (within a glyph's side bearing).
        if (fx == 0) {
            EXPECT_LT(lo.x - r.x, 6.0f);
        } else if (fx == 1) {
            EXPECT_LT(r.XMax() - hi.x, 6.0f);
        } else {
            EXPECT_NEAR((lo.x + hi.x) * 0.5f, r.Center().x, 6.0f);
        }
        if (fy == 0) {
            EXPECT_LT(r.YMax() - hi.y, 15.0f);
        } else if (fy == 1) {
            EXPECT_LT(lo.y - r.y, 15.0f);
        }
        t->GetSceneObject().SetActive(false);
    }
}

TEST_F(TextLabel, DrawsFromTheAtlasAtScreenSizeAndBestFitShrinks) {
    Screen::SetSize(540, 960);
    SceneObject* canvas = MakeCanvas();
    auto* t = Element<Text>(canvas, "Label", {.sizeDelta = {400, 60}})->GetComponent<Text>();
    t->text = "Claim: 120 Gem";
    t->fontSize = 40;
    t->color = {1, 1, 1, 1};
    world.Frames(1);
    // The glyphs share one atlas texture, so the whole label goes out as a single command.
    ASSERT_EQ(Draw().commands.size(), 1u);
    const auto& cmd = Draw().commands[0];
    ASSERT_TRUE(cmd.texture);
    // The text has fourteen characters, and its two spaces emit no quad.
    EXPECT_EQ(cmd.vertices.size(), 6u * 12u);  // twelve inked glyphs
    for (const auto& v : cmd.vertices) {
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
    // Rasterised at 20 px on a half-size screen: the atlas holds glyphs of that size.
    const Rect screenRect = t->GetComponent<RectTransform>()->ScreenRect();
    const Rect drawn = DrawnBounds();
    EXPECT_GE(drawn.x, screenRect.x - 0.01f);
    EXPECT_LE(drawn.XMax(), screenRect.XMax() + 0.01f);
    EXPECT_LT(drawn.height, 20.0f + 1.0f);

    // In best-fit mode the ceiling is the maximum of 200 and not fontSize, so a result below 40
    // comes from the longer text having to fit the box.
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 10;
    t->resizeTextMaxSize = 200;
    t->text = "A much longer label that must shrink to fit";
    // 0.5 is this canvas's scale on the 540 x 960 screen. FontSizeUsed() is read after Layout()
    // because the size is settled there.
    t->Layout(0.5f);
    EXPECT_LT(t->FontSizeUsed(), 40);
    EXPECT_GE(t->FontSizeUsed(), 10);
    EXPECT_TRUE(t->Layout(0.5f).fits);
}

TEST_F(TextLabel, MissingFontFallsBackWithAnError) {
    LogCapture log;
    EXPECT_EQ(Font::FromFile("/nonexistent/font.ttf"), nullptr);
    // Four bytes that are no font give null as well, and the error carries the name passed in.
    EXPECT_EQ(Font::FromMemory({1, 2, 3, 4}, "junk"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "junk"));
    // C3 A9 carries the bits 00011 and 101001, which join to E9. A lone FF can't start a sequence
    // and becomes one replacement character, so bad input is neither dropped nor the end of
    // decoding.
    EXPECT_EQ(DecodeUtf8("G\xC3\xA9m\xFF"), (std::u32string{U'G', U'\u00E9', U'm', 0xFFFD}));
}

// An outlined label draws its glyphs eight more times around the text, in the outline's
// colour with the text's alpha, before the text itself; without a width it draws them once.
TEST_F(DrawList, OutlinedTextDrawsItsEdgeFirst) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* o = Element<Text>(canvas, "Label", {.sizeDelta = {400, 100}});
    Text* t = o->GetComponent<Text>();
    t->text = "Hi";
    t->fontSize = 40;
    t->color = {1, 1, 1, 0.5f};
    // Runs a frame, then counts quads at six vertices each and, if asked, collects their colours
    // in painting order.
    auto glyphQuads = [&](std::vector<Color>* colors) {
        world.Frames(1);
        size_t quads = 0;
        for (const auto& c : Draw().commands)
            for (size_t i = 0; i < c.vertices.size(); i += 6) {
                ++quads;
                if (colors) colors->push_back(c.vertices[i].color);
            }
        return quads;
    };
    // Measured before any outline width is set, as the baseline for the counts below.
    const size_t plain = glyphQuads(nullptr);
    ASSERT_GT(plain, 0u);
    // Zero, negative and NaN widths mean no outline, and a huge one still costs just eight extra
    // copies. NaN needs its own case because it fails every ordered comparison, so a test such as
    // width <= 0 would let it through.
    struct Case {
        float width;
        size_t times;
    } cases[] = {{0, 1}, {3, 9}, {-2, 1}, {NAN, 1}, {1e9f, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        t->outlineWidth = c.width;
        t->outlineColor = {0, 0, 0.2f, 1};
        std::vector<Color> colors;
        ASSERT_EQ(glyphQuads(&colors), plain * c.times);
        if (c.times == 1) continue;
        // The outline's alpha of 1 is multiplied by the text's 0.5. The edge comes first in the
        // list, so the text is painted over it.
        EXPECT_EQ(colors.front(), (Color{0, 0, 0.2f, 0.5f}));
        EXPECT_EQ(colors.back(), (Color{1, 1, 1, 0.5f}));
    }
}

}  // namespace
}  // namespace uitest
