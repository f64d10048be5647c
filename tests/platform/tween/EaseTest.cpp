/*
 * Pins down the easing curves: sample values, exact end points, conversion to and from names, and
 * the effect of the optional parameters. Evaluate maps a progress t to an eased value, which the
 * back and elastic curves may push outside 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

using platform::Ease;
using platform::Evaluate;

namespace {

TEST(Ease, KeyValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Samples can be checked by hand: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and InExpo at 0.5
    // is 2^-5 = 0.03125. The elastic pair is not a mirror image: mirroring OutElastic's 1.84613985
    // at 0.1 would give -0.84613985 at 0.9, where InElastic has 0.34613985.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Default, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::OutCirc, 0.5f, 0.86602540f},
        {Ease::InBack, 0.5f, -0.08769750f},
        {Ease::OutBack, 0.5f, 1.08769750f},
        {Ease::OutBack, 0.8f, 1.04645120f},
        {Ease::InOutBack, 0.25f, -0.09968184f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::OutElastic, 0.5f, 0.97836626f},
        {Ease::OutElastic, 0.1f, 1.84613985f},
        {Ease::InElastic, 0.9f, 0.34613985f},
        {Ease::InOutElastic, 0.25f, 0.02579667f},
        {Ease::InOutElastic, 0.75f, 1.00185778f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 2e-6f);
    }
}

TEST(Ease, EveryCurveIsExactAtBothEndsAndNamesRoundTrip) {
    // Relies on Default being the last enumerator and on the values running without gaps; a curve
    // placed after it would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::Default); ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(platform::EaseName(ease)));
        // Compared exactly, because a bare formula can miss the ends: 2^(10 * (0 - 1)) is about
        // 0.00098, not 0. Times outside 0 to 1 give the nearest end value.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        if (ease == Ease::Default) continue;
        // Starts on a value that no remaining round expects, so a parse that writes nothing is
        // caught.
        Ease parsed = Ease::Default;
        EXPECT_TRUE(platform::EaseFromName(platform::EaseName(ease), parsed));
        EXPECT_EQ(parsed, ease);
    }
}

TEST(Ease, NamesAreCaseInsensitiveAndUnknownNamesGiveOutQuad) {
    Ease e = Ease::Linear;
    EXPECT_TRUE(platform::EaseFromName("inquad", e));
    EXPECT_EQ(e, Ease::InQuad);
    EXPECT_FALSE(platform::EaseFromName("Wobble", e));
    // A failed lookup still writes to its output, replacing the InQuad left by the call before.
    EXPECT_EQ(e, Ease::OutQuad);
    EXPECT_FALSE(platform::EaseFromName("", e));
    EXPECT_EQ(e, Ease::OutQuad);
}

TEST(Ease, BackOvershootAndElasticPeriodFollowTheirParameters) {
    // Without overshoot OutBack is a plain cubic and stays within [0,1].
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f, 0.0f), 0.875f, 1e-6f);
    float peak = 0;
    // Samples 101 points with the default overshoot; the curve must rise above 1.09 before it
    // settles at 1.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.09f);
    // Amplitude below 1 counts as 1; a longer period changes the shape.
    EXPECT_NE(Evaluate(Ease::OutElastic, 0.3f, 0.5f, 0.0f), Evaluate(Ease::OutElastic, 0.3f, 0.5f, 0.6f));
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, 0.3f, 0.5f, 0.0f), Evaluate(Ease::OutElastic, 0.3f, 1.0f, 0.0f));
}

}  // namespace
