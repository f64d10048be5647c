/*
 * Puts one promoted app on show: Play stores the tap link, restarts the player and raises the
 * panel, and Update then hands the player's current texture to the panel's image. A tap runs
 * Clicked, which opens the stored link and reports it under the title on display. Scene references
 * are tested before use, so a panel that lacks one still does the rest.
 */
#include "services/CPVideo.h"

#include "platform/device/UrlOpener.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/SDKController.h"

using namespace platform;

namespace {
// Shown while the first picture is on its way.
constexpr Color kWaiting{0.08f, 0.09f, 0.14f, 1};
}  // namespace

void CPVideo::Fields(FieldSink& f) {
    f("videoPlayer", &CPVideo::videoPlayer);
    f("urlClicked", &CPVideo::urlClicked);
    f("gameTitle", &CPVideo::gameTitle);
    f("picture", &CPVideo::picture);
    f("button", &CPVideo::button);
}

void CPVideo::Awake() {
    if (VideoPlayer* v = videoPlayer.Get()) v->drawOverlay = !picture;
    // bound_ keeps a repeated Awake from adding a second listener, which would open the link twice
    // for one tap.
    if (Button* b = button.Get(); b && !bound_) {
        b->onClick.AddListener([this] { Clicked(); });
        bound_ = true;
    }
}

void CPVideo::Update() {
    Image* image = picture.Get();
    VideoPlayer* v = videoPlayer.Get();
    if (!image || !v) return;
    // A texture of zero width counts as no picture yet, so the image keeps the plain waiting
    // colour until a real frame exists.
    const bool hasPicture = v->GetTexture() && v->GetTexture()->Width() > 0;
    image->sprite = hasPicture ? v->GetTexture() : nullptr;
    image->color = hasPicture ? Color{1, 1, 1, 1} : kWaiting;
}

void CPVideo::Play(const std::string& title, const std::string& urlVideo, const std::string& link) {
    if (Text* t = gameTitle.Get()) t->text = title;
    urlClicked = link;
    if (VideoPlayer* v = videoPlayer.Get()) {
        // The address comes from the server: play it only from the web, never from local files.
        const bool web = urlVideo.rfind("http://", 0) == 0 || urlVideo.rfind("https://", 0) == 0;
        // Stopped before the address is judged, so the previous app's video cannot run on under
        // the new title when the new one is empty or refused.
        v->Stop();
        v->title = title;
        if (web) {
            v->url = urlVideo;
            v->Play();
        } else if (urlVideo.empty()) {
            Log::Warning("CPVideo: \"" + title + "\" has no video; the panel shows its title only");
        } else {
            Log::Warning("CPVideo: the video of \"" + title + "\" is not an http(s) address (\"" + urlVideo +
                         "\"); the panel shows its title only");
        }
    }
    GetSceneObject().SetActive(true);
    GetSceneObject().GetTransform().SetAsLastSibling();
}

void CPVideo::Stop() {
    if (VideoPlayer* v = videoPlayer.Get()) v->Stop();
    GetSceneObject().SetActive(false);
}

void CPVideo::Clicked() {
    if (urlClicked.empty()) return;
    UrlOpener::Open(urlClicked);
    const Text* t = gameTitle.Get();
    if (SDKController* sdk = SDKController::Instance())
        sdk->SendAnalytic("ClickCPVideo", "GameName", AnalyticsValue(t ? t->text : std::string()));
}
