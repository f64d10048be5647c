// Pointer processing: clicks, hit order, hidden screens, drags on scroll views, pointer-over-UI.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "UITestScene.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/ScrollRect.h"

namespace uitest {
namespace {

// Half of 1080 x 1920. Elements made without an anchoredPosition are centred here, so a tap at
// this point hits them.
const Vec2 kCentre(540, 960);

// Fixture for the click and hit tests. The buttons it makes count their clicks in a variable of
// the test, so hit order can be read from which counter moved.
class Clicks : public UIScene {
protected:
    // The Image shares the object with the Button and gives it something to draw and to hit. The
    // counter is captured by reference, so it has to outlive any click on the button. This
    // listener is added first and therefore sits ahead of those a test adds later.
    Button* MakeButton(SceneObject* parent, const std::string& name, int& counter, const ElementSpec& layout = {}) {
        auto* b = Element<Image, Button>(parent, name, layout)->GetComponent<Button>();
        b->onClick.AddListener([&counter] { ++counter; });
        return b;
    }
};

TEST_F(Clicks, ATapOnAButtonCallsItsListenersOnce) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0, second = 0;
    Button* b = MakeButton(canvas, "Play", clicks);
    // Placed between two counting listeners, so the counts show that the one before and the one
    // after both ran.
    b->onClick.AddListener([] { throw std::runtime_error("out of gems"); });
    b->onClick.AddListener([&] { ++second; });
    world.Frames(1);
    LogCapture log;
    world.Tap(kCentre);
    world.Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);  // a failing listener does not stop the others
    EXPECT_TRUE(log.Contains(LogLevel::Error, "out of gems"));

    // Down and up in separate frames, released inside: one more click. Released outside: none.
    In().PointerDown(kCentre);
    world.Frames(1);
    // 20 px from the press is still on the button, so it counts as a click although the pointer
    // moved. The release at (10, 10) below is far outside and cancels it.
    In().PointerUp(kCentre + Vec2(20, 0));
    world.Frames(1);
    EXPECT_EQ(clicks, 2);
    In().PointerDown(kCentre);
    world.Frames(1);
    In().PointerUp(Vec2(10, 10));
    world.Frames(1);
    EXPECT_EQ(clicks, 2);

    b->onClick.RemoveAllListeners();
    world.Tap(kCentre);
    world.Frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Clicks, ClickOnAChildLabelReachesTheButtonAbove) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas, "Button", clicks, {.sizeDelta = {300, 100}});
    // The label lies over the middle of the button and takes the hit. It has no click handling of
    // its own, so the click has to travel up to its parent.
    Element<Image>(&b->GetSceneObject(), "Label", {.sizeDelta = {100, 40}});
    world.Frames(1);
    world.Tap(kCentre);
    world.Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, NonInteractableButtonsIgnoreTapsAndShowTheDisabledTint) {
    struct Case {
        const char* name;
        bool interactable;
        bool groupInteractable;
    } cases[] = {{"own flag off", false, true}, {"canvas group off", true, false}};
    // The button must obey both its own flag and that of the CanvasGroup above it. Turning off
    // either one is enough to block it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* canvas = MakeCanvas();
        SceneObject* group = Element<CanvasGroup>(canvas, "Group", {.sizeDelta = {1080, 1920}});
        group->GetComponent<CanvasGroup>()->interactable = c.groupInteractable;
        int clicks = 0;
        Button* b = MakeButton(group, "Claim", clicks);
        b->interactable = c.interactable;
        b->GetComponent<Image>()->color = {1, 0.5f, 0.5f, 1};
        world.Frames(1);
        world.Tap(kCentre);
        world.Frames(6);  // past the 0.1 s tint fade
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(b->IsInteractable());
        // This image is all there is to draw, so the first vertex of the first command carries its
        // colour. The tint multiplies the image colour and doesn't replace it, which is why green
        // is expected at 0.5 * d.g.
        const Color drawn = Draw().commands.at(0).vertices.at(0).color;
        const Color d = b->colors.disabledColor;
        EXPECT_NEAR(drawn.r, 1 * d.r, 1e-4f);
        EXPECT_NEAR(drawn.g, 0.5f * d.g, 1e-4f);
        EXPECT_NEAR(drawn.a, d.a, 1e-4f);

        // Made interactable again: normal look and clicks work.
        b->interactable = true;
        group->GetComponent<CanvasGroup>()->interactable = true;
        world.Frames(6);
        EXPECT_NEAR(Draw().commands.at(0).vertices.at(0).color.a, 1.0f, 1e-4f);
        world.Tap(kCentre);
        world.Frames(1);
        EXPECT_EQ(clicks, 1);
        // Removed so that the next case has one button at the centre and its image is again the
        // first draw command.
        world.GetScene().Destroy(canvas);
        world.Frames(1);
    }
}

TEST_F(Clicks, TheTopMostElementTakesTheTap) {
    int lowCanvas = 0, highCanvas = 0, under = 0, over = 0;
    // The canvas with the higher order is created first, so the result can't come from creation
    // order. It has nothing at the centre, so the first tap passes through to the low canvas,
    // where the later sibling wins. At 500 units up both canvases have a button, and the higher
    // one takes the tap.
    SceneObject* high = MakeCanvas(10, "High");
    SceneObject* low = MakeCanvas(0, "Low");
    MakeButton(low, "Under", under);
    MakeButton(low, "Over", over);  // later sibling: on top
    MakeButton(low, "LowOnly", lowCanvas, {.anchoredPosition = {0, 500}});
    MakeButton(high, "HighOnly", highCanvas, {.anchoredPosition = {0, 500}});
    world.Frames(1);
    world.Tap(kCentre);
    world.Frames(1);
    world.Tap(kCentre + Vec2(0, 500));
    world.Frames(1);
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(lowCanvas, 0);
    EXPECT_EQ(highCanvas, 1);
}

TEST_F(Clicks, HiddenScreensAreNotHitAndNonTargetsLetTapsThrough) {
    SceneObject* canvas = MakeCanvas();
    int below = 0, onHidden = 0;
    MakeButton(canvas, "Below", below);
    SceneObject* screen = Element(canvas, "Popup", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    MakeButton(screen, "OnPopup", onHidden);
    // Last sibling, so it lies above both buttons and would take each tap here if it were a
    // raycast target.
    auto* glass = Element<Image>(canvas, "Glass", {.sizeDelta = {400, 400}})->GetComponent<Image>();
    glass->raycastTarget = false;  // decoration over the button
    screen->SetActive(false);
    world.Frames(1);
    world.Tap(kCentre);
    world.Frames(1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(onHidden, 0);

    // Once active, the popup is a later sibling than the lower button, so its own button covers it
    // and takes the tap. The lower count has to stay at 1.
    screen->SetActive(true);
    world.Frames(1);
    world.Tap(kCentre);
    world.Frames(1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(onHidden, 1);
}

// Asks the question from game code in its own Update, the way a tap-to-shoot check does.
class OverProbe : public Component {
public:
    // Stores the answer as seen during the frame. The tests read it after the frame, when the
    // event system has already run.
    void Update() override { over = EventSystem::IsPointerOverGameObject(); }
    bool over = false;
};

TEST_F(Clicks, PointerOverUIReflectsRaycastTargets) {
    // Created before the canvas, so it runs before the event system in the frame.
    auto* probe = world.Create("Player")->AddComponent<OverProbe>();
    SceneObject* canvas = MakeCanvas();
    Element<Image>(canvas, "Panel", {.sizeDelta = {200, 200}});
    auto* deco = Element<Image>(canvas, "Deco", {.anchoredPosition = {0, 400}})->GetComponent<Image>();
    deco->raycastTarget = false;
    // This image is still a raycast target itself; the CanvasGroup on the same object is what lets
    // the ray through.
    SceneObject* passive = Element<Image, CanvasGroup>(canvas, "Passive", {.anchoredPosition = {0, -400}});
    passive->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    world.Frames(1);
    struct Case {
        const char* name;
        Vec2 at;
        bool over;
    } cases[] = {{"raycast-target image", kCentre, true},
                 {"empty space", {50, 50}, false},
                 {"image that is no target", kCentre + Vec2(0, 400), false},
                 {"group that lets rays through", kCentre + Vec2(0, -400), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Tap(c.at);
        world.Frames(1);
        // The probe runs ahead of the event system, so it can be right in the very frame of the
        // tap only if the query already takes that frame's input into account.
        EXPECT_EQ(probe->over, c.over);
        EXPECT_EQ(EventSystem::IsPointerOverGameObject(), c.over);
        // A tap is reported as finger 0, so asking with that index has to agree with asking
        // without one.
        EXPECT_EQ(EventSystem::IsPointerOverGameObject(0), c.over);
        EXPECT_FALSE(EventSystem::IsPointerOverGameObject(3));  // no such finger
        In().PointerDown(c.at);
        // Two frames, so the answer has to last while the finger rests and not just in the frame
        // of the press.
        world.Frames(2);  // held
        EXPECT_EQ(probe->over, c.over);
        In().PointerUp(c.at);
        // Once the finger has been up for these frames there is no pointer left, so the answer is
        // false even where a panel lies under the last position.
        world.Frames(2);  // the finger is gone
        EXPECT_FALSE(probe->over);
        EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    }
}

TEST_F(Clicks, AScenePlacedEventSystemReplacesTheAutomaticOne) {
    MakeCanvas();
    // Nothing placed an event system here, yet one is current once a canvas exists.
    EventSystem* automatic = EventSystem::Current();
    ASSERT_NE(automatic, nullptr);
    SceneObject* placed = world.Create("Services");
    auto* es = placed->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::Current(), es);
    world.Frames(1);
    // After a frame the automatic one is gone from the scene, so two systems don't handle the same
    // input.
    EXPECT_TRUE(world.GetScene().FindObjectsOfType<EventSystem>().size() == 1);

    LogCapture log;
    // A second placed system doesn't take over: the first stays current and a warning is logged.
    world.Create("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::Current(), es);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "stays idle"));
}

// Records the drag events its object receives.
class DragRecorder : public Component, public DragHandler {
public:
    // Sent on the press itself, before it is known whether a drag follows. A plain click therefore
    // leaves a single "press" in the log.
    void OnInitializePotentialDrag(const PointerEvent&) override { log.push_back("press"); }
    void OnBeginDrag(const PointerEvent&) override { log.push_back("begin"); }
    void OnDrag(const PointerEvent&) override { log.push_back("drag"); }
    void OnEndDrag(const PointerEvent&) override { log.push_back("end"); }
    std::vector<std::string> log;
};

class ScrollView : public UIScene {
protected:
    // A 400 x 400 horizontal view at the centre of the screen; the content is `width` wide
    // and starts centred, holding a 100 x 100 button in its middle.
    void Build(float width, ScrollRect::MovementType movement = ScrollRect::MovementType::Elastic) {
        // The scene loader creates components by type name, so the type has to be registered
        // before the JSON is read.
        ComponentRegistry::Register<DragRecorder>("DragRecorder");
        // The recorder sits on the same object as the ScrollRect, so both get the drag events. The
        // button inside the content is what gets pressed, which means that a drag begun on it has
        // to reach the view above.
        SceneObject* root = world.FromJson(R"({
          "name": "Canvas",
          "components": [{"type": "RectTransform"}, {"type": "CanvasScaler"}, {"type": "Canvas"}],
          "children": [{
            "name": "View",
            "components": [
              {"type": "RectTransform", "sizeDelta": [400, 400]},
              {"type": "Image", "color": [1, 1, 1, 0.2]},
              {"type": "RectMask2D"},
              {"type": "ScrollRect", "content": "View/Content", "vertical": false},
              {"type": "DragRecorder"}
            ],
            "children": [{
              "name": "Content",
              "components": [{"type": "RectTransform", "sizeDelta": [400, 400]}],
              "children": [{
                "name": "Item",
                "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]
              }]
            }]
          }]
        })");
        // ASSERT_ macros return from the function they stand in, so Build has to return void.
        ASSERT_NE(root, nullptr);
        view = root->GetTransform().Find("View")->GetSceneObject().GetComponent<ScrollRect>();
        ASSERT_NE(view, nullptr);
        recorder = view->GetComponent<DragRecorder>();
        content = view->content.Get();
        ASSERT_NE(content, nullptr);
        // Replaces the 400 from the JSON. Width beyond the view's 400 is the room to scroll, half
        // of it to either side as the content starts centred.
        content->SetSizeDelta({width, 400});
        view->movementType = movement;
        item = root->GetTransform().Find("View/Content/Item")->GetSceneObject().GetComponent<Button>();
        item->onClick.AddListener([this] { ++clicks; });
        world.Frames(1);
    }
    // These point into the canvas of the latest Build. After that canvas is destroyed they can't
    // be used until Build runs again.
    ScrollRect* view = nullptr;
    DragRecorder* recorder = nullptr;
    RectTransform* content = nullptr;
    Button* item = nullptr;
    int clicks = 0;
};

TEST_F(ScrollView, ADragMovesTheContentAndCancelsTheClick) {
    Build(2000);
    // Keeps the content where the release leaves it, so the position can be checked exactly.
    view->inertia = false;
    // Begins once 10 px away from the press (at 530); moves with the pointer from there.
    Drag({kCentre, kCentre - Vec2(10, 0), kCentre - Vec2(110, 0), kCentre - Vec2(190, 0)});
    // The move to 530 gives both "begin" and the first "drag"; the moves to 430 and 350 give the
    // other two.
    const std::vector<std::string> want = {"press", "begin", "drag", "drag", "drag", "end"};
    EXPECT_EQ(recorder->log, want);
    // Counted from where the drag began, not from the press: 350 - 530 = -180.
    EXPECT_NEAR(content->AnchoredPosition().x, -180, 1e-3f);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-3f);  // vertical scrolling is off
    // The button moved along with the content to about x = 360 and is still under the pointer at
    // 350, so the click is missing because of the drag and not because the pointer left.
    EXPECT_EQ(clicks, 0);

    // A short wobble under the threshold is still a click; the content stays.
    recorder->log.clear();
    // Read again because the scroll has carried the button away from the centre.
    const Vec2 onItem = item->GetComponent<RectTransform>()->Position();
    // The offset (4, 3) is 5 px long, half of the 10 px a drag needs.
    Drag({onItem, onItem + Vec2(4, 3), onItem});
    EXPECT_EQ(recorder->log, std::vector<std::string>{"press"});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content->AnchoredPosition().x, -180, 1e-3f);
}

TEST_F(ScrollView, InertiaDecaysByTheDecelerationRate) {
    // 6000 wide leaves 2800 units of travel each way, so the coasting content doesn't meet an edge
    // that would change its speed.
    Build(6000);
    Drag({kCentre, kCentre - Vec2(10, 0), kCentre - Vec2(70, 0), kCentre - Vec2(130, 0)});
    const float dt = 1.0f / 30.0f;
    Vec2 v = view->Velocity();
    ASSERT_LT(v.x, -100.0f);
    float x = content->AnchoredPosition().x;
    for (int i = 0; i < 5; ++i) {
        world.Frames(1);
        // The rate is what remains after one second, so a frame keeps 0.135^(1/30), about 0.935: a
        // speed of -1000 becomes about -935. The position check below uses this new speed, so the
        // decay comes before the move.
        const float expected = v.x * std::pow(0.135f, dt);
        EXPECT_NEAR(view->Velocity().x, expected, 1e-2f);
        EXPECT_NEAR(content->AnchoredPosition().x, x + expected * dt, 1e-2f);
        v = view->Velocity();
        x = content->AnchoredPosition().x;
    }
    // After 200 frames about 1.6 millionths of the speed would remain. The check asks for exactly
    // zero, so the view has to stop a slow coast instead of letting it fade on.
    world.Frames(200);
    EXPECT_EQ(view->Velocity(), Vec2(0.0f));
    const float rest = content->AnchoredPosition().x;
    world.Frames(2);
    EXPECT_EQ(content->AnchoredPosition().x, rest);
}

TEST_F(ScrollView, EdgesRubberBandWhenElasticAndStopWhenClamped) {
    // Content 600 wide in a 400 view, centred: 100 units of travel each way.
    struct Case {
        ScrollRect::MovementType movement;
        float duringDrag;  // content x after dragging 300 units right
    } cases[] = {
        // Overshoot 200 past the edge shows as rubber(200, 400) = (1 - 1/(200*0.55/400 + 1)) * 400.
        {ScrollRect::MovementType::Elastic, 100 + (1 - 1 / (200 * 0.55f / 400 + 1)) * 400},
        {ScrollRect::MovementType::Clamped, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.movement));
        Build(600, c.movement);
        view->inertia = false;
        In().PointerDown(kCentre);
        world.Frames(1);
        // This first move uses up the 10 px threshold, so the next one to +310 drags the content
        // by exactly 300.
        In().PointerMove(kCentre + Vec2(10, 0));
        world.Frames(1);
        In().PointerMove(kCentre + Vec2(310, 0));
        world.Frames(1);
        EXPECT_NEAR(content->AnchoredPosition().x, c.duringDrag, 1e-2f);
        In().PointerUp(kCentre + Vec2(310, 0));
        // Gives the elastic view time to spring back. It does so with inertia off, so the return
        // doesn't depend on coasting.
        world.Frames(60);
        EXPECT_NEAR(content->AnchoredPosition().x, 100, 0.5f);  // back at the edge
        // x = 100 shows the left end of the content, which is position 0. The tolerance is 0.2
        // units over the 200 of travel, tighter than the check above.
        EXPECT_NEAR(view->NormalizedPosition().x, 0, 1e-3f);
        // The view's parent is the canvas root, so this removes the whole scene that Build made
        // before the next case builds its own.
        world.GetScene().Destroy(view->GetSceneObject().Parent());
        world.Frames(1);
    }
}

TEST_F(ScrollView, NormalizedPositionMovesTheContent) {
    Build(1200);
    view->SetHorizontalNormalizedPosition(1);
    // 1200 - 400 leaves 800 units of travel, from +400 at position 0 to -400 at position 1. So
    // 0.25 gives 400 - 0.25 * 800 = 200. No frame is run in between: the setter moves the content
    // at once.
    EXPECT_NEAR(content->AnchoredPosition().x, -400, 1e-3f);
    view->SetHorizontalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->AnchoredPosition().x, 200, 1e-3f);
    EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0.25f, 1e-4f);
}

}  // namespace
}  // namespace uitest
