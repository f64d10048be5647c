#pragma once
// The game's side of the advertising SDK: a bottom banner on menu-like screens, an interstitial
// on every third request that finds one loaded, and rewarded videos whose outcome (earned or
// cancelled) reaches the caller on the main thread, in the frame after the ad closed. Pauses
// the game's audio while a full-screen ad is up. Reached as `adsManager` of SDKController.
//
// The SDK's callbacks may run on its own thread; they only set the three flags, request new
// ads and log. The frame handler consumes the flags. On the desktop the SDK is the house-ads
// provider, whose full-screen ads are put up by whoever subscribes to the hub's OnHouseAdShow:
// the house ad screen made from `houseScreen` under the scene's canvas, or a test's stand-in.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/sdk/Ads.h"

namespace platform {
class FieldSink;
class HouseAdsSdk;
enum class HouseAdKind : int;
}  // namespace platform

class HouseAdsScreen;

class AdsManager : public platform::Component {
public:
    std::shared_ptr<platform::BannerView> bannerView;       // the banner, created once at start
    std::shared_ptr<platform::FullScreenAd> interstitial;   // the current interstitial, or none
    std::shared_ptr<platform::FullScreenAd> rewardedVideo;  // the current rewarded video, or none

    // Application and ad unit ids (settings; "" in code, set with the scene).
    std::string APP_ID_ANDROID, BANNER_ANDROID, INTERSTITIAL_ANDROID, REWARDED_VIDEO_ANDROID;
    std::string APP_ID_IOS, BANNER_IOS, INTERSTITIAL_IOS, REWARDED_VIDEO_IOS;

    // House-ads provider settings, read once before the first frame.
    float houseFill = 1.0f;                // chance in [0, 1] that a load finds an ad (clamped)
    float houseLoadLatencySeconds = 0.5f;  // real seconds from request to loaded or failed, >= 0
    bool houseFailToShow = false;          // rewarded videos fail once they have opened
    int houseSeed = 1;                     // of the fill draws
    std::string houseScreen;               // template of the ad screen; "" makes none
    float houseCloseDelaySeconds = 3.0f;   // real seconds before an interstitial may be closed, >= 0
    float houseRewardedSeconds = 10.0f;    // real seconds a rewarded video plays to earn, >= 0
    std::string houseVideoUrl;             // video of a rewarded ad when the cross-promotion list has none
    std::string houseAdUrl;                // link a tapped default house ad opens (no listed app); "" opens nothing

    std::function<void()> actionEarnReward;    // the outcomes of the rewarded video last shown;
    std::function<void()> actionCancelReward;  // replaced by the next ShowRewardedVideo, not cleared

    int32_t interstitialCount = 0;  // interstitials actually shown since start
    int32_t intCount = 0;           // show requests that found a loaded interstitial since start

    // Set by SDK callbacks (any thread), cleared by the frame handler.
    std::atomic<bool> claimRewarded{false};   // the reward was earned
    std::atomic<bool> closeRewarded{false};   // the rewarded video closed
    std::atomic<bool> adsClosed{false};       // a full-screen ad closed: resume audio
    std::atomic<bool> failedRewarded{false};  // a rewarded video that was shown failed: release the caller

    static void Fields(platform::FieldSink& f);
    ~AdsManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    bool IsLoadedInterstitial();
    bool IsRewardedVideoReady();
    void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled);
    void DisableSoundForAds(bool isDisable);

    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedVideo();

    // The house ad screens answer here: the ad that is up was closed, after playing to its end
    // when `watchedToEnd` (a rewarded video then earns its reward); or it could not go on.
    void CloseHouseAd(bool watchedToEnd);
    void FailHouseAd(const std::string& why);
    // The desktop provider (nullptr before the first frame), for tests and the ad screens.
    platform::HouseAdsSdk* HouseAds() const { return house_; }
    // The ad screen made from `houseScreen` (none without the setting or a canvas).
    platform::Ref<HouseAdsScreen> houseAdsScreen;

    // SDK events.
    void HandleOnBannerAdLoaded();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnInterstitialAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleUserEarnedReward();
    void HandleRewardedOnAdClosed();
    // `sender` is the handle that failed; an older one than the current is ignored.
    void HandleRewardedOnAdFailedToLoad(const platform::FullScreenAd* sender, const std::string& message);
    void HandleRewardedOnAdFailedToShow(const std::string& message);

private:
    std::shared_ptr<platform::FullScreenAd> Interstitial() const;
    std::shared_ptr<platform::FullScreenAd> Rewarded() const;
    bool PresentHouseAd(platform::HouseAdKind kind);
    void CreateHouseScreen();

    bool fullScreenUp_ = false;  // an interstitial or rewarded video was shown and has not closed yet
    std::unique_ptr<platform::AdsSdk> sdk_;
    platform::HouseAdsSdk* house_ = nullptr;  // sdk_ when it is the house provider
    // The three handles are replaced from SDK threads too; the main thread reads copies.
    mutable std::mutex handlesMutex_;
};
