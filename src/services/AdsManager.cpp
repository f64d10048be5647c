/*
 * Runs banner, interstitial and rewarded ads through one SDK object that Start creates with its
 * house-ad settings and screen. The Request methods wire each ad's events to the Handle methods,
 * which log, replace used ads and raise flags. Update reads those flags once a frame and there
 * runs the reward or cancel callback, resumes the audio and clears the mark that a full-screen ad
 * is up. handlesMutex_ guards the ad handles, because SDK callbacks replace them too. Start has to
 * come first, since requests return at once while sdk_ is null.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cmath>

#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/sdk/HouseAds.h"
#include "platform/ui/Canvas.h"
#include "services/HouseAdsScreen.h"
#include "services/SDKController.h"

using platform::AdRequest;
using platform::FullScreenAd;

AdsManager::~AdsManager() = default;

void AdsManager::Fields(platform::FieldSink& f) {
    f("APP_ID_ANDROID", &AdsManager::APP_ID_ANDROID);
    f("BANNER_ANDROID", &AdsManager::BANNER_ANDROID);
    f("INTERSTITIAL_ANDROID", &AdsManager::INTERSTITIAL_ANDROID);
    f("REWARDED_VIDEO_ANDROID", &AdsManager::REWARDED_VIDEO_ANDROID);
    f("APP_ID_IOS", &AdsManager::APP_ID_IOS);
    f("BANNER_IOS", &AdsManager::BANNER_IOS);
    f("INTERSTITIAL_IOS", &AdsManager::INTERSTITIAL_IOS);
    f("REWARDED_VIDEO_IOS", &AdsManager::REWARDED_VIDEO_IOS);
    f("houseFill", &AdsManager::houseFill);
    f("houseLoadLatencySeconds", &AdsManager::houseLoadLatencySeconds);
    f("houseFailToShow", &AdsManager::houseFailToShow);
    f("houseSeed", &AdsManager::houseSeed);
    f("houseScreen", &AdsManager::houseScreen);
    f("houseCloseDelaySeconds", &AdsManager::houseCloseDelaySeconds);
    f("houseRewardedSeconds", &AdsManager::houseRewardedSeconds);
    f("houseVideoUrl", &AdsManager::houseVideoUrl);
    f("houseAdUrl", &AdsManager::houseAdUrl);
}

static void SetAudioPaused(bool paused) { platform::AudioSystem::SetPaused(paused); }

void AdsManager::Awake() {}

void AdsManager::Start() {
    platform::HouseAdsSettings settings;
    // A clamp would let NaN through, so non-finite values are replaced first: NaN gives 1, while
    // 1.7 is clamped to 1 and -0.2 to 0.
    settings.fill = std::isfinite(houseFill) ? std::clamp(houseFill, 0.0f, 1.0f) : 1.0f;
    settings.loadLatencySeconds =
        std::isfinite(houseLoadLatencySeconds) ? std::clamp(houseLoadLatencySeconds, 0.0f, 3600.0f) : 0.5f;
    settings.failToShow = houseFailToShow;
    settings.seed = static_cast<unsigned>(houseSeed);
    auto house = std::make_unique<platform::HouseAdsSdk>(settings);
    // A non-owning pointer to the object sdk_ owns after the move below, kept for the calls that
    // belong to the house SDK alone. It must be taken before the move empties the unique_ptr.
    house_ = house.get();
    house->SetPresenter([this](platform::HouseAdKind kind) { return PresentHouseAd(kind); });
    sdk_ = std::move(house);
    // Brings the SDK's clock to the present before the first requests are made; Update carries it
    // on from here.
    house_->AdvanceClock(platform::Time::RealTime());
    CreateHouseScreen();

    sdk_->Initialize(APP_ID_ANDROID, [] {});
    sdk_->SetApplicationMuted(true);
    RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
}

// Instantiates the ad screen template under the scene's canvas and hands it the house settings. An
// empty template name skips this silently; a missing canvas, template or component logs an error
// and leaves houseAdsScreen unset, while Start goes on to request ads.
void AdsManager::CreateHouseScreen() {
    if (houseScreen.empty()) return;
    platform::Engine* engine = platform::Engine::Current();
    platform::Canvas* canvas = engine ? engine->GetScene().FindObjectOfType<platform::Canvas>(true) : nullptr;
    auto screen = engine ? engine->GetResources().Load<platform::Template>(houseScreen) : nullptr;
    if (!canvas || !screen) {
        Vantor::LogError(std::string("AdsManager: no house ad screen (") +
                         (canvas ? "no template " + houseScreen : "no canvas") + "); house ads cannot be shown");
        return;
    }
    platform::SceneObject* o = engine->GetScene().Instantiate(screen, &canvas->GetTransform());
    HouseAdsScreen* s = o ? o->GetComponent<HouseAdsScreen>() : nullptr;
    if (!s) {
        Vantor::LogError("AdsManager: the template " + houseScreen +
                         " has no HouseAdsScreen; house ads cannot be shown");
        if (o) platform::Destroy(o);
        return;
    }
    // Zero is allowed despite the name: -2 becomes 0, 5000 becomes 3600, and NaN or infinity
    // becomes the fallback.
    auto positive = [](float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 3600.0f) : fallback; };
    s->closeDelaySeconds = positive(houseCloseDelaySeconds, 3.0f);
    s->rewardedSeconds = positive(houseRewardedSeconds, 10.0f);
    s->videoUrl = houseVideoUrl;
    s->adUrl = houseAdUrl;
    s->ads = platform::Ref<AdsManager>(this);
    s->Hide();
    houseAdsScreen = platform::Ref<HouseAdsScreen>(s);
}

void AdsManager::OnDestroy() {
    // Joins the SDK's thread, so no callback reaches this component afterwards.
    if (house_) house_->Shutdown();
    // Cleared before sdk_ destroys the object it points to; the null checks in Update,
    // CloseHouseAd and FailHouseAd then turn those calls into no-ops.
    house_ = nullptr;
    sdk_.reset();
}

// Tells the SDK whether anyone took the ad for display: without a hub or a subscriber the answer
// is false and nothing is raised.
bool AdsManager::PresentHouseAd(platform::HouseAdKind kind) {
    CallbackManager* hub = CallbackManager::Instance();
    if (!hub || hub->OnHouseAdShow.SubscriberCount() == 0) return false;
    hub->OnHouseAdShow.Raise(kind);
    return true;
}

// Copies the shared_ptr under the lock, so the caller's ad stays alive even if a callback replaces
// the member meanwhile.
std::shared_ptr<FullScreenAd> AdsManager::Interstitial() const {
    std::lock_guard lock(handlesMutex_);
    return interstitial;
}

std::shared_ptr<FullScreenAd> AdsManager::Rewarded() const {
    std::lock_guard lock(handlesMutex_);
    return rewardedVideo;
}

void AdsManager::RequestBanner() {
    if (!sdk_) return;
    auto banner = sdk_->CreateBanner(BANNER_ANDROID, platform::AdSize::Banner(), platform::AdPosition::Bottom);
    banner->events.onAdLoaded = [this] { HandleOnBannerAdLoaded(); };
    banner->events.onAdFailedToLoad = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
    banner->events.onAdOpening = [this] { HandleOnAdOpened(); };
    banner->events.onAdClosed = [this] { HandleOnAdClosed(); };
    banner->events.onAdLeavingApplication = [this] { HandleOnAdLeavingApplication(); };
    banner->LoadAd(AdRequest{});
    // Keeps the banner out of sight until ShowBanner is called.
    banner->Hide();
    std::lock_guard lock(handlesMutex_);
    bannerView = std::move(banner);
}

void AdsManager::RequestInterstitial() {
    if (!sdk_) return;
    auto ad = sdk_->CreateInterstitial(INTERSTITIAL_ANDROID);
    ad->events.onAdLoaded = [this] { HandleOnAdLoaded(); };
    ad->events.onAdFailedToLoad = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
    ad->events.onAdOpening = [this] { HandleOnAdOpened(); };
    ad->events.onAdClosed = [this] { HandleOnInterstitialAdClosed(); };
    ad->events.onAdLeavingApplication = [this] { HandleOnAdLeavingApplication(); };
    {
        std::lock_guard lock(handlesMutex_);
        interstitial = ad;
    }
    ad->LoadAd(AdRequest{});
}

void AdsManager::RequestRewardedVideo() {
    if (!sdk_) return;
    auto ad = sdk_->CreateRewarded(REWARDED_VIDEO_ANDROID);
    // Serves only for an identity comparison in the failure handler. Capturing the shared_ptr in
    // the ad's own events would form a cycle that keeps the ad alive.
    const FullScreenAd* sender = ad.get();
    ad->events.onAdLoaded = [this] { HandleOnAdLoaded(); };
    ad->events.onAdOpening = [this] { HandleOnAdOpened(); };
    ad->events.onAdClosed = [this] { HandleRewardedOnAdClosed(); };
    ad->events.onUserEarnedReward = [this] { HandleUserEarnedReward(); };
    ad->events.onAdFailedToLoad = [this, sender](const std::string& m) { HandleRewardedOnAdFailedToLoad(sender, m); };
    ad->events.onAdFailedToShow = [this](const std::string& m) { HandleRewardedOnAdFailedToShow(m); };
    {
        // The handle is stored before LoadAd, so a failure reported during loading finds this ad
        // in the member. The lock ends before LoadAd because the failure handler takes the same
        // mutex.
        std::lock_guard lock(handlesMutex_);
        rewardedVideo = ad;
    }
    ad->LoadAd(AdRequest{});
}

void AdsManager::ShowBanner() {
    std::lock_guard lock(handlesMutex_);
    if (bannerView) bannerView->Show();
}

void AdsManager::HideBanner() {
    std::lock_guard lock(handlesMutex_);
    if (bannerView) bannerView->Hide();
}

void AdsManager::ShowInterstitial() {
    auto ad = Interstitial();
    if (!ad) return;
    if (!ad->IsLoaded()) {
        // Nothing will appear this time, so a fresh ad is requested and the audio is left running.
        // Such a call does not advance intCount.
        RequestInterstitial();
        SetAudioPaused(false);
        return;
    }
    // One full-screen ad at a time: a request while one is up (the end screen's timed request
    // during its rewarded video) neither counts nor shows.
    if (fullScreenUp_) {
        Vantor::Log("ShowInterstitial: a full-screen ad is already up; request dropped");
        return;
    }
    intCount += 1;
    // Shows on every third counted request: counts 1 and 2 return here, 3 shows, 4 and 5 return, 6
    // shows.
    if (intCount % 3 != 0) return;
    interstitialCount += 1;
    fullScreenUp_ = true;
    ad->Show();
    SetAudioPaused(true);
    if (SDKController* sdk = SDKController::Instance()) {
        sdk->SendDesignEvent("ShowInterstitial", static_cast<float>(interstitialCount));
        sdk->SendAnalytic("ShowInterstitial", "InterstitialCount", interstitialCount);
    }
}

// Has a side effect: with no handle it starts a request. An ad that exists but is still loading is
// left to finish.
bool AdsManager::IsLoadedInterstitial() {
    if (auto ad = Interstitial()) return ad->IsLoaded();
    RequestInterstitial();
    return false;
}

// Has a side effect: when the handle is missing or not loaded, it starts a request whose ad
// replaces the handle.
bool AdsManager::IsRewardedVideoReady() {
    auto ad = Rewarded();
    if (ad && ad->IsLoaded()) return true;
    RequestRewardedVideo();
    return false;
}

// Stores the callbacks for Update, which later runs one of them depending on how the ad ends. When
// no ad is ready, a request is started and neither callback is stored or called.
void AdsManager::ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) {
    auto ad = Rewarded();
    if (!ad) {
        RequestRewardedVideo();
        SetAudioPaused(false);
        return;
    }
    if (!IsRewardedVideoReady()) return;
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    fullScreenUp_ = true;
    // Paused before Show: a house ad screen may already answer inside it.
    SetAudioPaused(true);
    ad->Show();
}

void AdsManager::DisableSoundForAds(bool isDisable) { SetAudioPaused(isDisable); }

void AdsManager::CloseHouseAd(bool watchedToEnd) {
    if (house_) house_->CloseShownAd(watchedToEnd);
}

void AdsManager::FailHouseAd(const std::string& why) {
    if (house_) house_->FailShownAd(why);
}

void AdsManager::Update() {
    if (closeRewarded.load()) {
        // The close event settles the outcome: with claimRewarded set the earned callback runs,
        // otherwise the cancel callback. A reward reported before the close waits here until the
        // ad is closed.
        if (claimRewarded.load()) {
            if (actionEarnReward) actionEarnReward();
            claimRewarded.store(false);
        } else if (actionCancelReward) {
            actionCancelReward();
        }
        closeRewarded.store(false);
        fullScreenUp_ = false;
    }
    // exchange reads and clears in one step, so a flag raised by a callback at the same moment is
    // not lost. Dropping the claim below keeps it from paying out on the next video.
    if (failedRewarded.exchange(false)) {
        // The video failed after it was shown: the caller is waiting and the audio is paused.
        claimRewarded.store(false);
        if (CallbackManager* hub = CallbackManager::Instance())
            hub->OnHouseAdHide.Raise(platform::HouseAdKind::Rewarded);
        if (actionCancelReward) actionCancelReward();
        SetAudioPaused(false);
        fullScreenUp_ = false;
    }
    // Raised by interstitial and rewarded closes alike. For a rewarded ad closed in the same
    // frame, the audio resumes after the callback above has run.
    if (adsClosed.exchange(false)) {
        SetAudioPaused(false);
        fullScreenUp_ = false;
    }
    // The SDK's callbacks come due on the engine's clock; what they report is read from the
    // next frame on, as with a phone SDK's own thread.
    if (house_) house_->AdvanceClock(platform::Time::RealTime());
}

void AdsManager::HandleOnBannerAdLoaded() {}

void AdsManager::HandleOnAdLoaded() { Vantor::Log("HandleAdLoaded event received"); }

void AdsManager::HandleOnAdFailedToLoad(const std::string& message) {
    Vantor::Log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdsManager::HandleOnAdOpened() { Vantor::Log("HandleAdOpened event received"); }

void AdsManager::HandleOnAdClosed() { Vantor::Log("HandleAdClosed event received"); }

void AdsManager::HandleOnInterstitialAdClosed() {
    Vantor::Log("HandleAdClosed event received");
    // Replaces the ad just used, so another can load before the next show.
    RequestInterstitial();
    adsClosed.store(true);
}

void AdsManager::HandleOnAdLeavingApplication() { Vantor::Log("HandleAdLeavingApplication event received"); }

// Records the reward without granting it. It has to arrive before Update sees closeRewarded, or
// the close counts as a cancel.
void AdsManager::HandleUserEarnedReward() { claimRewarded.store(true); }

void AdsManager::HandleRewardedOnAdClosed() {
    closeRewarded.store(true);
    RequestRewardedVideo();
    adsClosed.store(true);
}

void AdsManager::HandleRewardedOnAdFailedToLoad(const FullScreenAd* sender, const std::string& message) {
    Vantor::Log("HandleRewardedAdFailedToLoad event received with message: " + message);
    std::lock_guard lock(handlesMutex_);
    // A late failure must not drop a newer ad: if A was replaced by B and then fails, B stays.
    // Clearing the handle makes the next readiness check request again; no retry starts here.
    if (rewardedVideo.get() == sender) rewardedVideo.reset();
}

void AdsManager::HandleRewardedOnAdFailedToShow(const std::string& message) {
    Vantor::Log("HandleRewardedAdFailedToShow event received with message: " + message);
    RequestRewardedVideo();
    // Leaves the rest to Update, which hides the ad screen, runs the cancel callback and resumes
    // the audio.
    failedRewarded.store(true);
}
