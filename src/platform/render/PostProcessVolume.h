#pragma once
// Applies a post-processing profile to the whole view. The renderer uses the volume on the
// main camera's object, else the first enabled volume on an active object; its profile may be
// replaced at any time and takes effect in the next drawn frame. Weight blends the graded
// image with the ungraded one.
#include <memory>

#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
class PostProcessProfile;

class PostProcessVolume : public Component {
public:
    std::shared_ptr<PostProcessProfile> profile;
    float weight = 1;  // 0..1

    static void Fields(FieldSink& f);

    void SetProfile(std::shared_ptr<PostProcessProfile> p) { profile = std::move(p); }
    const std::shared_ptr<PostProcessProfile>& Profile() const { return profile; }

    void Awake() override;
};

}  // namespace platform
