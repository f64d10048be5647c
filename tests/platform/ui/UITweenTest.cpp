// UI tweens, animated UI properties, and UI components read from templates.
#include "UITestScene.h"
#include "platform/animation/AnimatedProperties.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

namespace uitest {
namespace {

// 1 s tweens on the default OutQuad ease, stepped at 30 frames per second.
constexpr float kHalf = 0.75f;  // OutQuad(0.5)

// Drives UI components through tweens, animated properties and JSON templates, then reads the
// components back to see what arrived. All elements hang under the one canvas made in SetUp.
// Tweens advance while world.Frames() runs: 15 frames are half of a 1 s tween, where the eased
// progress is 1 - (1 - 0.5)^2 = 0.75, and 20 more carry it past its end. The property and template
// tests need no frames, as their values can be read back at once.
class UITweenTest : public UIScene {
protected:
    void SetUp() override { canvas = MakeCanvas(); }
    SceneObject* canvas = nullptr;
};

TEST_F(UITweenTest, FadeChangesOnlyAlphaFromTheValueAtStart) {
    auto* img = Element<Image>(canvas, "Curtain")->GetComponent<Image>();
    auto* label = Element<Text>(canvas, "Label")->GetComponent<Text>();
    auto* group = Element<CanvasGroup>(canvas, "Group")->GetComponent<CanvasGroup>();
    img->color = {1, 0, 0, 1};
    label->color = {0, 1, 0, 0};
    UITweens::Fade(img, 0, 1);
    UITweens::Fade(label, 1, 1);
    UITweens::Fade(group, 0, 1);
    img->color.a = 0.5f;  // changed before the tween starts: the start is read at startup
    world.Frames(15);
    // The start is the 0.5 written after the call, so halfway the alpha is 0.5 * 0.25 = 0.125. A
    // start captured inside Fade() would give 0.25.
    EXPECT_NEAR(img->color.a, 0.5f * (1 - kHalf), 1e-3f);
    EXPECT_EQ(img->color.r, 1.0f);
    EXPECT_EQ(img->color.g, 0.0f);
    EXPECT_NEAR(label->color.a, kHalf, 1e-3f);
    EXPECT_EQ(label->color.g, 1.0f);
    EXPECT_NEAR(group->alpha, 1 - kHalf, 1e-3f);
    world.Frames(20);
    // A finished tween must land on its end value exactly, hence the comparison without a
    // tolerance.
    EXPECT_EQ(img->color.a, 0.0f);
    EXPECT_EQ(label->color.a, 1.0f);
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(UITweenTest, ColorFillAndAnchoredPositionTweens) {
    auto* img = Element<Image>(canvas, "Bar")->GetComponent<Image>();
    auto* rt = img->GetComponent<RectTransform>();
    rt->SetAnchoredPosition({10, 20});
    img->color = {1, 0, 0, 1};
    img->SetFillAmount(0.2f);
    // The fill runs from 0.2 to 1 and is 0.8 halfway. With the end left at 3 it would be 0.2 + 2.8
    // * 0.75 = 2.3 by then, already full.
    UITweens::FillAmount(img, 3.0f, 1);  // end clamped to 1 now
    UITweens::ColorTo(img, {0, 0, 1, 0.5f}, 1);
    UITweens::AnchorPosX(rt, 110, 1);
    world.Frames(15);
    EXPECT_NEAR(img->FillAmount(), 0.2f + 0.8f * kHalf, 1e-3f);
    EXPECT_NEAR(img->color.r, 1 - kHalf, 1e-3f);
    EXPECT_NEAR(img->color.b, kHalf, 1e-3f);
    EXPECT_NEAR(rt->AnchoredPosition().x, 10 + 100 * kHalf, 1e-3f);
    // AnchorPosX drives x alone, so y keeps the value set before.
    EXPECT_EQ(rt->AnchoredPosition().y, 20.0f);
    world.Frames(20);
    EXPECT_EQ(img->FillAmount(), 1.0f);
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(110, 20));

    // Killing by the rect transform stops its tweens and leaves the image's alone.
    UITweens::AnchorPos(rt, {0, 0}, 1);
    UITweens::Fade(img, 0, 1);
    world.Frames(3);
    // The earlier AnchorPosX has finished and no longer counts, and the fade belongs to the image.
    // One tween is killed, even though both components sit on the same object.
    EXPECT_EQ(Tweens::Kill(rt), 1);
    const Vec2 stopped = rt->AnchoredPosition();
    world.Frames(40);
    EXPECT_EQ(rt->AnchoredPosition(), stopped);
    EXPECT_EQ(img->color.a, 0.0f);

    LogCapture log;
    // Fade is overloaded by component type, so a bare nullptr would be ambiguous; the cast selects
    // the Image version. A null target must give a result that tests false and log an error.
    EXPECT_FALSE(UITweens::Fade(static_cast<Image*>(nullptr), 0, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no target"));
}

TEST_F(UITweenTest, AnimationCurvesDriveTheRegisteredProperties) {
    SceneObject* o = Element<Image, Text>(canvas, "Item");
    struct Case {
        const char* type;
        const char* property;
        std::vector<float> values;
    } cases[] = {
        {"RectTransform", "anchoredPosition", {12, -34}}, {"RectTransform", "sizeDelta", {200, 50}},
        {"Image", "color", {0.1f, 0.2f, 0.3f, 0.4f}},     {"Image", "alpha", {0.25f}},
        {"Text", "color", {0.5f, 0.6f, 0.7f, 0.8f}},      {"Text", "alpha", {0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.property);
        const AnimatedProperty* p = AnimatedProperties::Find(c.type, c.property);
        ASSERT_NE(p, nullptr);
        // set and get work on bare float pointers with no length, so the count has to match before
        // either is called. The buffer of four below fits the widest case, a colour.
        ASSERT_EQ(p->valueCount, static_cast<int>(c.values.size()));
        Component* target = AnimatedProperties::FindTarget(*o, c.type);
        ASSERT_NE(target, nullptr);
        p->set(*target, c.values.data());
        float back[4] = {};
        p->get(*target, back);
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(back[i], c.values[i]);
    }
    EXPECT_EQ(o->GetComponent<RectTransform>()->AnchoredPosition(), Vec2(12, -34));
    // The alpha case ran after the colour case and must change that channel alone: the image's
    // alpha is 0.25 and no longer 0.4, while the text's blue is still 0.7.
    EXPECT_FLOAT_EQ(o->GetComponent<Image>()->color.a, 0.25f);
    EXPECT_FLOAT_EQ(o->GetComponent<Text>()->color.b, 0.7f);
    auto* group = Element<CanvasGroup>(canvas, "G")->GetComponent<CanvasGroup>();
    const float half = 0.5f;
    // Handled apart from the table because Item carries no CanvasGroup.
    AnimatedProperties::Find("CanvasGroup", "alpha")->set(*group, &half);
    EXPECT_EQ(group->alpha, 0.5f);
}

TEST_F(UITweenTest, TemplatesSetUIFieldsByNameAndClonesKeepThem) {
    SceneObject* root = world.FromJson(R"({
      "name": "Shop",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [
        {"name": "Grid", "components": [
          {"type": "RectTransform"},
          {"type": "GridLayoutGroup", "cellSize": [107, 107], "padding": {"left": 4, "top": 6},
           "constraint": "FixedColumnCount", "constraintCount": 5, "childAlignment": "MiddleCenter"}]},
        {"name": "Buy", "components": [
          {"type": "RectTransform", "sizeDelta": [300, 120]},
          {"type": "Button", "targetGraphic": "Buy/Icon", "colors": {"disabledColor": [0.5, 0.5, 0.5, 0.25]}}],
         "children": [
          {"name": "Icon", "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                           "fillOrigin": 1, "fillAmount": 2.5}]},
          {"name": "Price", "components": [{"type": "Text", "text": "120", "fontSize": 48,
                                            "alignment": "MiddleRight", "fontStyle": "Bold"}]}]}
      ]
    })");
    ASSERT_NE(root, nullptr);
    root->GetTransform().SetParent(&canvas->GetTransform(), false);
    // Serves the loaded object and its clone alike. A failed ASSERT returns from the lambda only,
    // so the clone is still checked when the first pass fails.
    auto check = [](SceneObject* shop) {
        Transform& t = shop->GetTransform();
        auto* grid = t.Find("Grid")->GetSceneObject().GetComponent<GridLayoutGroup>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->cellSize, Vec2(107, 107));
        EXPECT_EQ(grid->padding.left, 4);
        EXPECT_EQ(grid->padding.top, 6);
        EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
        EXPECT_EQ(grid->childAlignment, TextAnchor::MiddleCenter);
        auto* buy = t.Find("Buy")->GetSceneObject().GetComponent<Button>();
        auto* icon = t.Find("Buy/Icon")->GetSceneObject().GetComponent<Image>();
        ASSERT_NE(buy, nullptr);
        ASSERT_NE(icon, nullptr);
        // The template names the target by its path from the root. Both sides are looked up from
        // the shop passed in, so a clone must refer to its own icon and not to the one it was
        // copied from.
        EXPECT_EQ(buy->targetGraphic.Get(), icon);
        EXPECT_EQ(buy->colors.disabledColor, (Color{0.5f, 0.5f, 0.5f, 0.25f}));
        EXPECT_EQ(icon->type, Image::Type::Filled);
        EXPECT_EQ(icon->fillMethod, Image::FillMethod::Horizontal);
        EXPECT_EQ(icon->fillOrigin, 1);
        // The template asks for 2.5, outside the range that SetFillAmount() allows, so loading
        // must not bypass the limit.
        EXPECT_EQ(icon->FillAmount(), 1.0f);  // clamped when the element woke
        auto* price = t.Find("Buy/Price")->GetSceneObject().GetComponent<Text>();
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text, "120");
        EXPECT_EQ(price->alignment, TextAnchor::MiddleRight);
        EXPECT_EQ(price->fontStyle, Text::FontStyle::Bold);
        EXPECT_NE(price->GetComponent<RectTransform>(), nullptr);  // added with the graphic
    };
    {
        SCOPED_TRACE("from the template");
        check(root);
    }
    {
        SCOPED_TRACE("a clone of the live object");
        // The source is the live object, already under the canvas, so the clone has to copy
        // component state and not reread the JSON.
        check(world.GetScene().Instantiate(*root, &canvas->GetTransform()));
    }
}

}  // namespace
}  // namespace uitest
