#pragma once
// Plays a streamed video by URL. Nothing is decoded here: while playing (and enabled on an
// active object) the renderer shows a placeholder panel with the title in block letters at
// viewportRect, above the UI.
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
struct UIDrawList;

class VideoPlayer : public Component {
public:
    std::string url;
    std::string title;
    bool playOnAwake = false;
    bool isLooping = true;
    // x, y, width, height as fractions of the screen, origin bottom-left.
    Vec4 viewportRect{0.1f, 0.35f, 0.8f, 0.3f};

    static void Fields(FieldSink& f);

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }

    // Appends the placeholder's triangles for a screen of the given pixel size.
    void AppendPlaceholder(UIDrawList& out, int screenWidth, int screenHeight) const;

    void Awake() override;
    void OnEnable() override;

private:
    bool playing_ = false;
};

}  // namespace platform
