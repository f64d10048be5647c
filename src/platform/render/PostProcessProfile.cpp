/*
 * Loads a colour-grading profile from JSON and evaluates it for a given time scale. SlowMotion
 * turns the time scale into a 0 to 1 weight, which SaturationAt and VignetteAt blend into the
 * stored settings. Grade uses that saturation, so the same colour can grade differently as time
 * slows.
 */
#include "platform/render/PostProcessProfile.h"

#include <algorithm>
#include <cmath>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void PostProcessProfile::Fields(FieldSink& f) {
    f("exposure", &PostProcessProfile::exposure);
    f("tint", &PostProcessProfile::tint);
    f("saturation", &PostProcessProfile::saturation);
    f("contrast", &PostProcessProfile::contrast);
    f("vignette", &PostProcessProfile::vignette);
    f("slowMotionVignette", &PostProcessProfile::slowMotionVignette);
    f("slowMotionDesaturation", &PostProcessProfile::slowMotionDesaturation);
    f("slowMotionFullScale", &PostProcessProfile::slowMotionFullScale);
}

std::shared_ptr<PostProcessProfile> PostProcessProfile::LoadResource(const std::filesystem::path& resourcesDir,
                                                                     const std::string& path) {
    const std::filesystem::path file = resourcesDir / (path + ".json");
    std::optional<std::string> text = ReadRegularFile(file, "PostProcessProfile");
    if (!text) return nullptr;
    // Exceptions are turned off, so malformed text comes back as a discarded value and is handled
    // below.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("PostProcessProfile: " + file.string() + " is not a JSON object");
        return nullptr;
    }
    auto p = std::make_shared<PostProcessProfile>();
    for (const FieldInfo& field : FieldsOf<PostProcessProfile>()) {
        auto it = j.find(field.name);
        // A missing key keeps its default, and a bad value is logged without rejecting the rest of
        // the profile.
        if (it != j.end() && !field.read(*it, p.get(), nullptr))
            Log::Error("PostProcessProfile: " + file.string() + ": bad value for \"" + field.name + "\"");
    }
    return p;
}

float PostProcessProfile::SlowMotion(float timeScale) const {
    if (!std::isfinite(timeScale)) return 0;
    // Staying below 1 keeps the divisor positive. With 0.3, a time scale of 0.65 gives 0.35 / 0.7
    // = 0.5.
    const float full = std::clamp(slowMotionFullScale, 0.0f, 0.999f);
    return std::clamp((1 - timeScale) / (1 - full), 0.0f, 1.0f);
}

float PostProcessProfile::SaturationAt(float timeScale) const {
    return saturation * (1 - std::clamp(slowMotionDesaturation, 0.0f, 1.0f) * SlowMotion(timeScale));
}

float PostProcessProfile::VignetteAt(float timeScale) const {
    return std::clamp(vignette + std::max(slowMotionVignette, 0.0f) * SlowMotion(timeScale), 0.0f, 1.0f);
}

Vec3 PostProcessProfile::Grade(const Vec3& rgb, float timeScale) const {
    Vec3 c = rgb * std::exp2(exposure) * Vec3(tint.r, tint.g, tint.b);
    // Luma is taken after exposure and tint, so at saturation 0 the grey still reflects both.
    const float luma = glm::dot(c, Vec3(0.2126f, 0.7152f, 0.0722f));
    c = glm::mix(Vec3(luma), c, SaturationAt(timeScale));
    // Values move away from or towards 0.5: at contrast 2, 0.6 becomes 0.7. Clamping waits until
    // the end so earlier steps can exceed 1.
    c = (c - 0.5f) * contrast + 0.5f;
    return glm::clamp(c, 0.0f, 1.0f);
}

}  // namespace platform
