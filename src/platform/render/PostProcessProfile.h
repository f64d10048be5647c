#pragma once
// A colour-grading look applied to the rendered 3D image: exposure, tint, saturation, contrast
// and a vignette, plus a slow-motion mood (more vignette, less colour) that grows as the time
// scale drops below 1 and is complete at slowMotionFullScale and below. An asset ("PostProcessing/Night" reads
// Resources/PostProcessing/Night.json, an object of these fields) or built in code; volumes share it by pointer.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/Resource.h"
#include "platform/math/Math.h"

namespace platform {

class FieldSink;

class PostProcessProfile : public Resource {
public:
    float exposure = 0;                   // stops: the image is multiplied by 2^exposure
    Color tint{1, 1, 1, 1};               // multiplies the rgb
    float saturation = 1;                 // 0 = grey, 1 = unchanged
    float contrast = 1;                   // around mid grey; 1 = unchanged
    float vignette = 0;                   // 0 = none, 1 = black corners
    float slowMotionVignette = 0.55f;     // added to vignette in full slow motion
    float slowMotionDesaturation = 0.6f;  // share of the colour taken away in full slow motion
    float slowMotionFullScale = 0.3f;     // time scale at and below which the mood is complete

    static void Fields(FieldSink& f);
    static std::shared_ptr<PostProcessProfile> LoadResource(const std::filesystem::path& resourcesDir,
                                                            const std::string& path);

    // How much of the slow-motion mood applies at a time scale: 0 at 1 and above, 1 at
    // slowMotionFullScale and below, linear between.
    float SlowMotion(float timeScale) const;
    // The saturation and the vignette in effect at a time scale.
    float SaturationAt(float timeScale) const;
    float VignetteAt(float timeScale) const;

    // The grading of one linear colour, as the GL pass computes it (vignette excluded); for
    // tests and for content tools.
    Vec3 Grade(const Vec3& rgb, float timeScale = 1) const;
};

}  // namespace platform
