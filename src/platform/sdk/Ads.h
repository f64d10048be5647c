#pragma once
// The advertising SDK as the game sees it, in the shape of the mobile SDKs: initialise once,
// create a banner, interstitial or rewarded-video handle per ad unit, set its callbacks, load it
// with a request, show it. A handle's callbacks may run on any thread, in the order the SDK
// raises them; set them before LoadAd and do nothing in them but set flags and request ads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class AdPosition { Bottom, Top };

struct AdSize {
    int width = 320;  // density-independent pixels
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
};

struct AdRequest {
    std::vector<std::string> keywords;  // none in an empty request
};

// Unset callbacks are skipped.
struct AdCallbacks {
    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;
    std::function<void()> onAdLeavingApplication;
    std::function<void()> onUserEarnedReward;                          // rewarded videos only
    std::function<void(const std::string& message)> onAdFailedToShow;  // rewarded videos only
};

class BannerView {
public:
    virtual ~BannerView() = default;
    AdCallbacks events;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
};

// A full-screen ad: an interstitial card or a rewarded video. Show() on the main thread only;
// a handle shows at most once and is then replaced by a new one.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    AdCallbacks events;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // `onInitialized` may run on any thread.
    virtual void Initialize(const std::string& appId, std::function<void()> onInitialized) = 0;
    // Ads start muted while set.
    virtual void SetApplicationMuted(bool muted) = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<FullScreenAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<FullScreenAd> CreateRewarded(const std::string& adUnitId) = 0;
};

}  // namespace platform
