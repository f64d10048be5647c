#pragma once
// Plays a streamed video by URL (http://, https:// or file://; H.264 or VP9 and the like in
// MP4 or WebM) into a texture. Decoding runs on a worker thread (VideoPlayerDecoder); once a
// frame the player shows the newest decoded picture that is due on the unscaled clock and
// skips older ones, so the game never waits for the video. Headless runs decode all the same;
// only drawing is left out. A URL that cannot be played is logged as an error and the player
// stops. While playing (enabled, on an active object) and with `drawOverlay` set, the
// renderer draws the picture at viewportRect above the UI, and a placeholder panel with the
// title until the first picture has arrived; a UI image can show Texture() instead.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;
class Texture;
class VideoDecoder;
struct UIDrawList;

class VideoPlayer : public Component {
public:
    std::string url;
    std::string title;
    bool playOnAwake = false;
    bool isLooping = true;
    // x, y, width, height as fractions of the screen, origin bottom-left.
    Vec4 viewportRect{0.1f, 0.35f, 0.8f, 0.3f};
    // Draw over the UI at viewportRect; off when a UI image shows Texture().
    bool drawOverlay = true;

    static void Fields(FieldSink& f);
    VideoPlayer();
    ~VideoPlayer() override;

    // (Re)starts `url` from its beginning; an unplayable URL is logged and leaves it stopped.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }

    // The picture shown now: the same texture for the player's life, 0 x 0 from Play() until
    // the first frame has arrived, rewritten in place (its Version() grows) with each new one;
    // the last picture stays after the end or a Stop().
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    // Since the last Play(): pictures shown, and decoded pictures skipped because a newer one
    // was already due.
    int FramesShown() const { return framesShown_; }
    int FramesDropped() const { return framesDropped_; }
    // Why the last Play() stopped early; "" when it did not.
    const std::string& Error() const { return error_; }

    // Appends the picture (or the placeholder) for a screen of the given pixel size.
    void AppendOverlay(UIDrawList& out, int screenWidth, int screenHeight) const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AppendPlaceholder(UIDrawList& out, float x0, float y0, float x1, float y1) const;
    void Retire();
    void Fail(const std::string& why);

    bool playing_ = false;
    bool started_ = false;  // the first picture is up and the playback clock runs
    double clock_ = 0;      // seconds of the video now showing
    int framesShown_ = 0, framesDropped_ = 0;
    std::string error_;
    std::shared_ptr<Texture> texture_;
    std::unique_ptr<VideoDecoder> decoder_;
    // Stopped workers still winding down; dropped once they have returned, so stopping never
    // waits for the network.
    std::vector<std::unique_ptr<VideoDecoder>> retiring_;
};

}  // namespace platform
