/*
 * Plays a video by passing pictures from a decoder to one texture that lasts as long as the
 * player. Play checks the url and starts a decoder; Update then advances the clock, takes the
 * picture that is due and stops at the end or on an error. Stopping moves the decoder to a
 * retiring list, which Update empties as workers finish, so a new video can start while an old
 * worker winds down. The overlay is built from the texture alone and changes no playback state.
 */
#include "platform/render/VideoPlayer.h"

#include <algorithm>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/UIDrawList.h"
#include "platform/render/VideoPlayerDecoder.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace {

// Why `url` is not played, or "".
std::string RefusedUrl(const std::string& url) {
    if (url.empty()) return "no url";
    // Unsigned, because bytes above 0x7f would be negative in a signed char and be refused as
    // control characters.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return "the url holds spaces or control characters";
    // The scheme must match exactly at the start, in lower case.
    for (const char* scheme : {"http://", "https://", "file://"})
        if (url.compare(0, std::char_traits<char>::length(scheme), scheme) == 0) return "";
    return "only http://, https:// and file:// urls are played";
}

}  // namespace

void VideoPlayer::Fields(FieldSink& f) {
    f("url", &VideoPlayer::url);
    f("title", &VideoPlayer::title);
    f("playOnAwake", &VideoPlayer::playOnAwake);
    f("isLooping", &VideoPlayer::isLooping);
    f("viewportRect", &VideoPlayer::viewportRect);
    f("drawOverlay", &VideoPlayer::drawOverlay);
}

VideoPlayer::VideoPlayer() : texture_(std::make_shared<Texture>()) {}

VideoPlayer::~VideoPlayer() {
    // Workers that stopped are joined here; one stuck on a look-up is left to finish alone.
    if (decoder_) retiring_.push_back(std::move(decoder_));
    for (auto& d : retiring_) VideoDecoder::Abandon(std::move(d));
}

void VideoPlayer::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

void VideoPlayer::OnEnable() {
    // Switching the component back on does not restart a video that is still playing, but one that
    // has stopped starts again from its beginning.
    if (playOnAwake && !playing_) Play();
}

void VideoPlayer::OnDestroy() {
    playing_ = false;
    Retire();
}

void VideoPlayer::Play() {
    // Comes first so that a second Play while playing gives up the old decoder before a new one
    // takes its place.
    Retire();
    framesShown_ = framesDropped_ = 0;
    started_ = false;
    clock_ = 0;
    error_.clear();
    // No picture of an earlier video lingers while this one loads.
    if (texture_->Width() > 0) texture_->SetPixels(0, 0, {});
    const std::string refused = RefusedUrl(url);
    if (!refused.empty()) {
        Fail(refused);
        return;
    }
    decoder_ = std::make_unique<VideoDecoder>(url, isLooping);
    playing_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    Retire();
}

void VideoPlayer::Retire() {
    if (!decoder_) return;
    decoder_->RequestStop();
    // The move leaves decoder_ null, which Update and a repeated Retire take as nothing to do.
    retiring_.push_back(std::move(decoder_));
}

void VideoPlayer::Fail(const std::string& why) {
    error_ = why;
    playing_ = false;
    // Does nothing when Play refused the url, since no decoder exists yet.
    Retire();
    Log::Error("VideoPlayer " + GetSceneObject().Path() + ": cannot play \"" + url + "\": " + why);
}

void VideoPlayer::Update() {
    std::erase_if(retiring_, [](const std::unique_ptr<VideoDecoder>& d) { return d->Finished(); });
    if (!playing_ || !decoder_) return;
    decoder_->Poll();
    // The text is copied out because Fail retires the decoder. decoder_ is null after that, so the
    // method must return.
    if (std::string why = decoder_->Error(); !why.empty()) {
        Fail(why);
        return;
    }
    if (started_) {
        clock_ += Time::UnscaledDeltaTime();
    } else {
        // The clock starts with the first picture, so a slow start skips nothing.
        const double first = decoder_->NextTime();
        // A negative time means there is no picture to start with yet. If the decoder is drained
        // as well, none will come, and the player stops without an error.
        if (first < 0) {
            if (decoder_->Drained()) Stop();
            return;
        }
        // With a first picture at 0.5 s the clock starts at 0.5, and a 0.02 s frame later it reads
        // 0.52.
        clock_ = first;
        started_ = true;
    }
    decoder_->SetPlaybackTime(clock_);
    VideoFrame frame;
    int dropped = 0;
    const bool drained = decoder_->Drained();  // read first: no picture is skipped after it
    if (decoder_->TakeDue(clock_, frame, dropped)) {
        framesDropped_ += dropped;
        ++framesShown_;
        // Rewrites the shared texture in place, so whoever holds it sees the new picture through
        // its version.
        texture_->SetPixels(frame.width, frame.height, std::move(frame.rgba));
    }
    // Counts the pictures the decoder reports as skipped, on top of those passed over by TakeDue.
    framesDropped_ += decoder_->TakeSkipped();
    if (drained) Stop();  // played to its end; the last picture stays in the texture
}

namespace {

void Rect(UIDrawCommand& cmd, float x0, float y0, float x1, float y1, const Color& c) {
    // Two triangles that share the diagonal from a to d.
    const UIVertex a{{x0, y0}, {0, 0}, c}, b{{x1, y0}, {1, 0}, c}, d{{x1, y1}, {1, 1}, c}, e{{x0, y1}, {0, 1}, c};
    cmd.vertices.insert(cmd.vertices.end(), {a, b, d, a, d, e});
}

}  // namespace

void VideoPlayer::AppendOverlay(UIDrawList& out, int screenWidth, int screenHeight) const {
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const float x0 = viewportRect.x * W, y0 = viewportRect.y * H;
    const float x1 = x0 + viewportRect.z * W, y1 = y0 + viewportRect.w * H;
    // A rectangle without area draws nothing, which also keeps the height from being zero in the
    // division below.
    if (x1 <= x0 || y1 <= y0) return;
    if (texture_->Width() <= 0 || texture_->Height() <= 0) {
        AppendPlaceholder(out, x0, y0, x1, y1);
        return;
    }
    // The picture keeps its aspect, centred in the rectangle.
    const float aspect = static_cast<float>(texture_->Width()) / static_cast<float>(texture_->Height());
    float w = x1 - x0, h = y1 - y0;
    // Shrinks the side that is too long. On a 1920 x 1080 screen the default rectangle is 1536 x
    // 324, a ratio of about 4.7, so a 16:9 picture becomes 576 x 324.
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    UIDrawCommand cmd;
    cmd.texture = texture_;
    const Color white{1, 1, 1, 1};
    // Screen y grows upwards while the picture's first row is its top, so the top corners take v =
    // 0.
    const UIVertex tl{{cx - w / 2, cy + h / 2}, {0, 0}, white}, tr{{cx + w / 2, cy + h / 2}, {1, 0}, white},
        br{{cx + w / 2, cy - h / 2}, {1, 1}, white}, bl{{cx - w / 2, cy - h / 2}, {0, 1}, white};
    cmd.vertices.insert(cmd.vertices.end(), {tl, tr, br, tl, br, bl});
    out.commands.push_back(std::move(cmd));
}

void VideoPlayer::AppendPlaceholder(UIDrawList& out, float x0, float y0, float x1, float y1) const {
    const float w = x1 - x0, h = y1 - y0;
    UIDrawCommand cmd;
    // Everything goes into one untextured command and is drawn in the order added: the edge, the
    // panel over it, then the triangle and the title.
    Rect(cmd, x0, y0, x1, y1, {0.08f, 0.08f, 0.1f, 0.92f});
    // Two percent of the shorter side but at least 2 pixels: a panel 324 high gets about 6.5.
    const float border = std::max(2.0f, std::min(w, h) * 0.02f);
    Rect(cmd, x0 + border, y0 + border, x1 - border, y1 - border, {0.16f, 0.18f, 0.24f, 1});
    // A "play" triangle in the middle.
    const float cx = x0 + w * 0.5f, cy = y0 + h * 0.55f, s = std::min(w, h) * 0.16f;
    const Color light{0.9f, 0.9f, 0.95f, 1};
    cmd.vertices.push_back({{cx - s * 0.6f, cy - s}, {0, 0}, light});
    cmd.vertices.push_back({{cx + s, cy}, {0, 0}, light});
    cmd.vertices.push_back({{cx - s * 0.6f, cy + s}, {0, 0}, light});

    // The title in block letters along the bottom, scaled to fit.
    std::string text = title.empty() ? std::string("VIDEO") : title;
    // The font covers printable ASCII only. Line breaks become question marks too, so the title
    // stays on one line, and a two-byte UTF-8 letter shows as two of them.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
    std::vector<char> buffer(text.size() * 300 + 64);
    // At least 1, because a title of zero width would divide by zero in the scale.
    const int textWidth = std::max(1, stb_easy_font_width(text.data()));
    // The tighter of two limits wins: 90% of the panel's width, or 12% of its height for letters 7
    // units tall. A 1536 x 324 panel with text 100 units wide allows 13.8 and 5.6, so 5.6 is used.
    const float scale = std::max(1.0f, std::min(w * 0.9f / static_cast<float>(textWidth), h * 0.12f / 7.0f));
    const int quads = stb_easy_font_print(0, 0, text.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    const float tx = cx - static_cast<float>(textWidth) * scale * 0.5f, ty = y0 + h * 0.22f;
    // Mirrors the 16-byte vertex that stb_easy_font writes, four to a quad; changing its layout
    // would misread the buffer.
    struct EasyVertex {
        float x, y, z;
        unsigned char rgba[4];
    };
    const auto* v = reinterpret_cast<const EasyVertex*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
        UIVertex corner[4];
        // The font's y grows downwards, so it is subtracted from ty, the top of the text. The
        // font's own colour is ignored.
        for (int k = 0; k < 4; ++k)
            corner[k] = {{tx + v[q * 4 + k].x * scale, ty - v[q * 4 + k].y * scale}, {0, 0}, light};
        cmd.vertices.insert(cmd.vertices.end(), {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]});
    }
    out.commands.push_back(std::move(cmd));
}

}  // namespace platform
