/*
 * Runs one ad at a time from a single clock: Show picks the ad and zeroes elapsed_, Update
 * advances it and redraws, and Close works out the reward from it, hides the screen and reports to
 * AdsManager. Hide alone reports nothing. AdOfTurn supplies both the full-screen ad and the
 * banner, with shownCount_ as the turn. The banner is polled rather than signalled, and it gives
 * way while showing_ is true.
 */
#include "services/HouseAdsScreen.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/device/Input.h"
#include "platform/device/UrlOpener.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/sdk/HouseAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

using namespace platform;

namespace {
constexpr const char* CP_CACHE_KEY = "cpvideo";  // the cross-promotion list, as cached
constexpr const char* DEFAULT_TITLE = "Slowfire";
}  // namespace

void HouseAdsScreen::Fields(FieldSink& f) {
    f("fullScreen", &HouseAdsScreen::fullScreen);
    f("banner", &HouseAdsScreen::banner);
    f("interstitialPanel", &HouseAdsScreen::interstitialPanel);
    f("rewardedPanel", &HouseAdsScreen::rewardedPanel);
    f("interstitialClose", &HouseAdsScreen::interstitialClose);
    f("interstitialCountdown", &HouseAdsScreen::interstitialCountdown);
    f("interstitialTitle", &HouseAdsScreen::interstitialTitle);
    f("rewardedClose", &HouseAdsScreen::rewardedClose);
    f("rewardedCountdown", &HouseAdsScreen::rewardedCountdown);
    f("rewardedProgress", &HouseAdsScreen::rewardedProgress);
    f("rewardedTitle", &HouseAdsScreen::rewardedTitle);
    f("videoPlayer", &HouseAdsScreen::videoPlayer);
    f("poster", &HouseAdsScreen::poster);
    f("interstitialCard", &HouseAdsScreen::interstitialCard);
    f("bannerButton", &HouseAdsScreen::bannerButton);
    f("bannerTitle", &HouseAdsScreen::bannerTitle);
}

// Binds the buttons once. The tap handlers read link_, title_ and banner_ at the moment of the
// tap, so they follow whichever ad is up then. A reference the template leaves empty is skipped.
void HouseAdsScreen::Awake() {
    if (Button* b = interstitialClose.Get()) b->onClick.AddListener([this] { Close(); });
    if (Button* b = rewardedClose.Get()) b->onClick.AddListener([this] { Close(); });
    if (Button* b = interstitialCard.Get()) b->onClick.AddListener([this] { OpenAd(link_, title_); });
    if (Button* b = bannerButton.Get()) b->onClick.AddListener([this] { OpenAd(banner_.link, banner_.title); });
    if (CallbackManager* hub = CallbackManager::Instance()) {
        hub->OnHouseAdShow.Subscribe(this, [this](HouseAdKind k) { Show(k); });
        hub->OnHouseAdHide.Subscribe(this, [this](HouseAdKind) { Hide(); });
    }
}

// The hub's handlers capture this object, so they must be gone before it is.
void HouseAdsScreen::OnDestroy() {
    if (CallbackManager* hub = CallbackManager::Instance()) {
        hub->OnHouseAdShow.Unsubscribe(this);
        hub->OnHouseAdHide.Unsubscribe(this);
    }
}

// Starts from the default ad and returns it whenever the cached list is empty, malformed or has no
// app with a video. The cache is read again on each call, so a list stored since the last ad is
// picked up.
HouseAdsScreen::Ad HouseAdsScreen::AdOfTurn(int turn) const {
    Ad ad{DEFAULT_TITLE, videoUrl, adUrl};
    Engine* engine = Engine::Current();
    const std::string cached = engine ? engine->GetPrefs().GetString(CP_CACHE_KEY, "") : "";
    if (cached.empty()) return ad;
    nlohmann::json list = nlohmann::json::parse(cached, nullptr, false);
    if (list.is_discarded() || !list.is_object() || !list.contains("apps") || !list["apps"].is_array()) {
        Vantor::LogWarning("House ads: the cached cross-promotion list is not a list of apps; using the default ad");
        return ad;
    }
    // Pointers into `list`, which stays alive and unchanged until the return.
    std::vector<const nlohmann::json*> apps;
    for (const nlohmann::json& app : list["apps"])
        if (app.is_object() && app.contains("VideoURL") && app["VideoURL"].is_string() &&
            !app["VideoURL"].get<std::string>().empty())
            apps.push_back(&app);
    if (apps.empty()) return ad;
    // With three playable apps, turns 0, 1, 2, 3 give apps 0, 1, 2, 0. A negative turn counts as
    // 0, since the cast would otherwise make it a huge index.
    const nlohmann::json& app = *apps[static_cast<size_t>(std::max(turn, 0)) % apps.size()];
    ad.video = app["VideoURL"].get<std::string>();
    if (app.contains("Title") && app["Title"].is_string() && !app["Title"].get<std::string>().empty())
        ad.title = app["Title"].get<std::string>();
    // A listed app is opened at its own link only; one without a link opens nothing.
    ad.link = app.contains("URL") && app["URL"].is_string() ? app["URL"].get<std::string>() : std::string();
    return ad;
}

void HouseAdsScreen::PickAd() {
    Ad ad = AdOfTurn(shownCount_);
    title_ = std::move(ad.title);
    video_ = std::move(ad.video);
    link_ = std::move(ad.link);
}

void HouseAdsScreen::OpenAd(const std::string& link, const std::string& title) {
    if (link.empty()) {
        Vantor::Log("House ads: \"" + title + "\" has no link; the tap opens nothing");
        return;
    }
    // The opener takes plain http(s) links only and starts without a shell; it logs a refusal.
    if (!UrlOpener::Open(link)) return;
    // Reached only when the opener accepted the link, so refused links are not counted as clicks.
    if (SDKController* sdk = SDKController::Instance())
        sdk->SendAnalytic("ClickHouseAd", "GameName", AnalyticsValue(title));
}

void HouseAdsScreen::Show(HouseAdKind kind) {
    kind_ = kind;
    elapsed_ = 0;
    // Must be set before RefreshBanner below, which takes the strip down because of it.
    showing_ = true;
    PickAd();
    // Counted after the pick, so the first ad is turn 0 and a banner shown later already
    // advertises the next turn.
    ++shownCount_;
    if (SceneObject* f = fullScreen.Get()) f->SetActive(true);
    // Above every screen, including those created after this one.
    GetTransform().SetAsLastSibling();
    RefreshBanner();
    const bool rewarded = kind == HouseAdKind::Rewarded;
    if (SceneObject* p = interstitialPanel.Get()) p->SetActive(!rewarded);
    if (SceneObject* p = rewardedPanel.Get()) p->SetActive(rewarded);
    if (Text* t = interstitialTitle.Get()) t->SetText(title_);
    if (Text* t = rewardedTitle.Get()) t->SetText(title_);
    // The player is stopped for an interstitial or a missing video, so nothing from an earlier ad
    // keeps playing; Refresh then puts up the poster for a rewarded ad.
    if (VideoPlayer* v = videoPlayer.Get()) {
        if (rewarded && !video_.empty()) {
            v->url = video_;
            v->Play();
        } else {
            v->Stop();
        }
    }
    Refresh();
}

void HouseAdsScreen::Hide() {
    if (VideoPlayer* v = videoPlayer.Get()) v->Stop();
    showing_ = false;
    if (SceneObject* f = fullScreen.Get()) f->SetActive(false);
    RefreshBanner();
}

// A second call finds showing_ false and does nothing, so an ad is reported once. Hiding comes
// before the report: an ad put up in answer to the report would otherwise be taken down again.
void HouseAdsScreen::Close() {
    if (!showing_) return;
    const bool watchedToEnd = kind_ == HouseAdKind::Rewarded && RewardReached();
    Hide();
    if (AdsManager* a = ads.Get()) a->CloseHouseAd(watchedToEnd);
}

void HouseAdsScreen::Update() {
    RefreshBanner();
    if (!showing_) return;
    // Unscaled time keeps the countdown running while the game's time scale is 0.
    elapsed_ += Time::UnscaledDeltaTime();
    Refresh();
    if (Input::BackPressed()) {
        // Recorded before Close clears showing_, so components that update later in this frame
        // still see the key as taken.
        backFrame_ = Time::FrameCount();
        const bool closable = kind_ == HouseAdKind::Rewarded || elapsed_ >= closeDelaySeconds;
        if (closable) Close();
    }
}

bool HouseAdsScreen::TakesBackKey() const { return showing_ || backFrame_ == Time::FrameCount(); }

void HouseAdsScreen::RefreshBanner() {
    SceneObject* strip = banner.Get();
    if (!strip) return;
    AdsManager* a = ads.Get();
    const bool up = !showing_ && a && a->bannerView && a->bannerView->IsVisible();
    // Acts only on a change. The banner's ad is therefore drawn once per appearance, not every
    // frame, and its title and link stay together while it is up.
    if (up == strip->ActiveSelf()) return;
    strip->SetActive(up);
    if (!up) return;
    // Screens opened since keep it under them otherwise.
    GetTransform().SetAsLastSibling();
    banner_ = AdOfTurn(shownCount_);
    if (Text* t = bannerTitle.Get()) t->SetText(banner_.title);
}

void HouseAdsScreen::Refresh() {
    if (kind_ == HouseAdKind::Rewarded) {
        // A video that could not be played (or stopped) leaves the poster in its frame.
        if (SceneObject* p = poster.Get()) {
            const VideoPlayer* v = videoPlayer.Get();
            const bool playing = v && !video_.empty() && v->IsPlaying();
            // Toggles only when the poster's state equals the playing state, meaning both are on
            // or both are off.
            if (p->ActiveSelf() == playing) p->SetActive(!playing);
        }
        const float total = std::max(rewardedSeconds, 0.0f);
        // Rounded up for display: with 10 seconds to play and 7.2 elapsed, 2.8 are left and the
        // text says 3. The earned text appears only when nothing is left.
        const double left = std::max(0.0, total - elapsed_);
        if (Text* t = rewardedCountdown.Get())
            t->SetText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                : std::string("Reward earned!"));
        // A total of 0 shows a full bar instead of dividing by zero.
        if (Image* bar = rewardedProgress.Get())
            bar->SetFillAmount(total > 0 ? static_cast<float>(std::min(1.0, elapsed_ / total)) : 1.0f);
        return;
    }
    // The close button and the countdown swap at zero. With a 3 second delay, 0.8 elapsed shows 3
    // and no button; from 3.0 on only the button is visible.
    const double left = std::max(0.0, static_cast<double>(closeDelaySeconds) - elapsed_);
    if (Button* b = interstitialClose.Get()) b->GetSceneObject().SetActive(left <= 0);
    if (Text* t = interstitialCountdown.Get()) {
        t->GetSceneObject().SetActive(left > 0);
        t->SetText(std::to_string(static_cast<int>(std::ceil(left))));
    }
}
