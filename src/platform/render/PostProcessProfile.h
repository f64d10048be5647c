#pragma once
// A colour-grading look applied to the rendered 3D image: exposure, tint, saturation, contrast
// and a vignette. An asset ("PostProcessing/Night" reads Resources/PostProcessing/Night.json,
// an object of these fields) or built in code; volumes share it by pointer.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/Resource.h"
#include "platform/math/Math.h"

namespace platform {

class FieldSink;

class PostProcessProfile : public Resource {
public:
    float exposure = 0;         // stops: the image is multiplied by 2^exposure
    Color tint{1, 1, 1, 1};     // multiplies the rgb
    float saturation = 1;       // 0 = grey, 1 = unchanged
    float contrast = 1;         // around mid grey; 1 = unchanged
    float vignette = 0;         // 0 = none, 1 = black corners

    static void Fields(FieldSink& f);
    static std::shared_ptr<PostProcessProfile> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);

    // The grading of one linear colour, as the GL pass computes it (vignette excluded); for
    // tests and for content tools.
    Vec3 Grade(const Vec3& rgb) const;
};

}  // namespace platform
