#pragma once
// The desktop advertising SDK: the game's own ads. Loads succeed or fail by the fill setting
// after the load latency; every callback runs on the SDK's own worker thread, as a phone SDK's
// would, but only while the owner waits in AdvanceClock (once a frame): latencies run on the
// SDK's clock, which the owner moves on (the engine's real time, virtual in headless runs), so
// what an ad reports and when does not depend on how fast the machine is. Showing a full-screen ad asks the presenter
// (the game's ad screens) to put it up; the screens report back through CloseShownAd or FailShownAd.
// Showing a rewarded video starts loading the next one, as a phone SDK preloads it: the next
// rewarded handle's load takes that one, so a video asked for as the shown one closes is ready
// one latency after the show, not after the close.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/Ads.h"

namespace platform {

enum class HouseAdKind : int { Interstitial, Rewarded, COUNT };
const char* HouseAdKindName(HouseAdKind kind);

struct HouseAdsSettings {
    float fill = 1.0f;                // chance in [0, 1] that a load finds an ad
    float loadLatencySeconds = 0.5f;  // SDK-clock seconds from LoadAd to its loaded or failed callback
    bool failToShow = false;          // a rewarded video reports failed to show once it has opened
    unsigned seed = 1;                // of the fill draws
};

class HouseAdsSdk : public AdsSdk {
public:
    explicit HouseAdsSdk(HouseAdsSettings settings);
    // Both drop the callbacks still queued and join the worker; none runs after they return.
    ~HouseAdsSdk() override;
    void Shutdown();

    // Called on the main thread from Show(); returns false when no screen can show the ad, which
    // closes an interstitial at once and fails a rewarded video.
    void SetPresenter(std::function<bool(HouseAdKind)> presenter);

    void Initialize(const std::string& appId, std::function<void()> onInitialized) override;
    void SetApplicationMuted(bool muted) override;
    bool ApplicationMuted() const;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<FullScreenAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<FullScreenAd> CreateRewarded(const std::string& adUnitId) override;

    // The ad screen that is up was closed; a rewarded video played to its end earns its reward
    // when `watchedToEnd`. Nothing when no ad is up.
    void CloseShownAd(bool watchedToEnd);
    // The ad screen that is up could not go on: a rewarded video reports failed to show, an
    // interstitial closes. Nothing when no ad is up.
    void FailShownAd(const std::string& why);
    bool AdShowing() const;
    // LoadAd calls on every handle so far.
    int LoadsStarted() const;

    // Runs every callback due on the SDK clock as it stands (for tests).
    void WaitIdle();
    // Moves the SDK clock on to `seconds` (never back) and returns once every callback due by
    // then has run on the worker thread.
    void AdvanceClock(double seconds);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace platform
