/*
 * Forwards end-screen requests to the ad, analytics, sound and vibration services, looking up each
 * controller at the time of the call and skipping those that are absent.
 */
#include "screens/EndScreenAds.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "screens/ScreenFlow.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"

namespace end_screen_ads {

namespace {
// Gives nullptr both when there is no controller and when the controller has no ads manager, so
// callers need a single check.
AdsManager* Ads() {
    SDKController* sdk = SDKController::Instance();
    return sdk ? sdk->adsManager.Get() : nullptr;
}
}  // namespace

bool RewardedVideoReady() {
    AdsManager* ads = Ads();
    return ads && ads->IsRewardedVideoReady();
}

bool ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) {
    AdsManager* ads = Ads();
    // On this path both callbacks are dropped uncalled, so the caller must act on the false result
    // itself.
    if (!ads || !ads->IsRewardedVideoReady()) return false;
    ads->ShowRewardedVideo(std::move(earned), std::move(cancelled));
    return true;
}

void Interstitial(bool isWin) {
    if (AdsManager* ads = Ads()) ads->ShowInterstitial();
    DesignEvent("Interstitial Show", isWin ? 1 : 0);
    ScreenFlow* ui = ScreenFlow::Current();
    // The same event is also appended to the current screen flow's own list, independently of the
    // controller.
    if (ui) ui->analytics.push_back({"Interstitial Show", "IsWin", isWin ? 1 : 0});
    if (SDKController* sdk = SDKController::Instance()) sdk->SendAnalytic("Interstitial Show", "IsWin", isWin);
}

void DesignEvent(const std::string& name, int value) {
    if (SDKController* sdk = SDKController::Instance()) sdk->SendDesignEvent(name, static_cast<float>(value));
}

void Feedback(SFX sfx) {
    RunState::Vibrate(50);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx);
}

}  // namespace end_screen_ads
