/*
 * Turns normalised time into eased progress and maps curves to and from their names. The
 * two-argument Evaluate forwards to the four-argument one, which settles both ends first and then
 * picks the curve's formula in a switch, with helpers for the Bounce and Elastic shapes. The name
 * table is indexed by the enum's value, so both name lookups depend on table and enum keeping the
 * same order. Nothing is stored between calls.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform {
namespace {

constexpr float PI_F = 3.14159265358979323846f;
constexpr float TWO_PI = 2.0f * PI_F;

constexpr std::string_view kNames[] = {
    "Linear",       "InSine",     "OutSine",   "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",   "OutElastic",
    "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce",
};
// This checks the count only: Default comes last in the enum, so its value is the number of
// curves. Two names swapped in the table would still compile and stand for each other's curve.
static_assert(std::size(kNames) == static_cast<size_t>(Ease::Default), "one name per curve");

float OutBounce(float t) {
    constexpr float K = 7.5625f, D = 2.75f;
    if (t < 1.0f / D) return K * t * t;
    if (t < 2.0f / D) {
        t -= 1.5f / D;
        return K * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return K * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return K * t * t + 0.984375f;
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Phase shift of the elastic sine for amplitude a and period p (both normalised).
void ElasticShape(float& a, float p, float& s) {
    // s is chosen so that a * sin(s * TWO_PI / p) is 1, which makes the wave meet the curve's
    // resting value. That has no solution for an amplitude below 1, so it is raised to 1, where
    // the shift is a quarter period.
    if (a < 1.0f) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        s = p / TWO_PI * std::asin(1.0f / a);
    }
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// EASE_OVERSHOOT also reaches the Elastic curves, as an amplitude of 1.70158.
float Evaluate(Ease ease, float t) { return Evaluate(ease, t, EASE_OVERSHOOT, 0.0f); }

// One switch, a case per curve: the curves have their names already and no parts of their own.
float Evaluate(Ease ease, float t, float k, float period) {
    // The guards keep every curve exact at both ends, where float formulas drift (Elastic,
    // Expo) and where a tween writes its exact end value anyway.
    if (!(t > 0.0f)) return 0.0f;
    // Past this line t lies strictly between 0 and 1, which keeps the square roots of the Circ
    // curves real. A NaN has already left as 0, because the test above is negated.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * PI_F / 2.0f);
        case Ease::OutSine: return std::sin(t * PI_F / 2.0f);
        case Ease::InOutSine: return -(std::cos(PI_F * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::Default:
        case Ease::OutQuad: return t * (2.0f - t);
        // For t = 0.75, u is 1.5 and the second half gives -(0.5 * -1.5 - 1) / 2 = 0.875.
        case Ease::InOutQuad: {
            const float u = 2.0f * t;
            return u < 1.0f ? u * u / 2.0f : -((u - 1.0f) * (u - 3.0f) - 1.0f) / 2.0f;
        }
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        // The second half measures u back from the end, from -1 up to 0. For t = 0.75, u becomes
        // -0.5 and the result is (-0.125 + 2) / 2 = 0.9375.
        case Ease::InOutCubic: {
            float u = 2.0f * t;
            if (u < 1.0f) return u * u * u / 2.0f;
            u -= 2.0f;
            return (u * u * u + 2.0f) / 2.0f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            float u = 2.0f * t;
            if (u < 1.0f) return u * u * u * u / 2.0f;
            u -= 2.0f;
            return -(u * u * u * u - 2.0f) / 2.0f;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            float u = 2.0f * t;
            if (u < 1.0f) return u * u * u * u * u / 2.0f;
            u -= 2.0f;
            return (u * u * u * u * u + 2.0f) / 2.0f;
        }
        // Just above t = 0 this is about 2^-10, or 0.001, so the exact 0 comes from the guard.
        case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo: {
            const float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
        }
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            float u = 2.0f * t;
            if (u < 1.0f) return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
            u -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InElastic: {
            const float p = period > 0 ? period : 0.3f;
            float a = k, s;
            ElasticShape(a, p, s);
            const float u = t - 1.0f;
            return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * TWO_PI / p));
        }
        case Ease::OutElastic: {
            const float p = period > 0 ? period : 0.3f;
            float a = k, s;
            ElasticShape(a, p, s);
            return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * TWO_PI / p) + 1.0f;
        }
        // The swing is widest in the middle, where u is 0 and both halves meet at 0.5.
        case Ease::InOutElastic: {
            const float p = period > 0 ? period : 0.45f;
            float a = k, s;
            ElasticShape(a, p, s);
            const float u = 2.0f * t - 1.0f;
            if (u < 0.0f) return -0.5f * a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * TWO_PI / p);
            return 0.5f * a * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * TWO_PI / p) + 1.0f;
        }
        case Ease::InBack: return t * t * ((k + 1.0f) * t - k);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((k + 1.0f) * u + k) + 1.0f;
        }
        // Each half is scaled by 0.5, which would also halve the overshoot; the larger k2 makes up
        // for it. With k = 1.70158 the curve still leaves the range by about 0.1 on either side,
        // as InBack and OutBack do.
        case Ease::InOutBack: {
            const float k2 = k * 1.525f;
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u * ((k2 + 1.0f) * u - k2);
            u -= 2.0f;
            return 0.5f * (u * u * ((k2 + 1.0f) * u + k2) + 2.0f);
        }
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? InBounce(2.0f * t) * 0.5f : OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value that names no enumerator, which then eases as OutQuad.
    return t * (2.0f - t);
}

bool EaseFromName(std::string_view name, Ease& out) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (EqualNoCase(kNames[i], name)) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    // "Default" is not in the table, so it ends here too.
    out = Ease::OutQuad;
    return false;
}

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    // Default and values outside the enum fall past the table's end; a negative one becomes a huge
    // index.
    return i < std::size(kNames) ? kNames[i] : std::string_view("Default");
}

}  // namespace platform
