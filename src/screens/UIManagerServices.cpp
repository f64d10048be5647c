// UIManager's requests of the services: the banner and the cross-promotion video.
#include "screens/UIManager.h"

#include "services/AdsManager.h"
#include "services/HouseAdsScreen.h"
#include "services/SDKController.h"

using namespace platform;

// The flag records the request, whether or not there is a controller to carry it out.
void UIManager::HideCPVideo() {
    cpVideoShown = false;
    if (SDKController* sdk = SDKController::Existing()) sdk->HideCPVideo();
}

void UIManager::ShowCPVideo() {
    cpVideoShown = true;
    if (SDKController* sdk = SDKController::Existing()) sdk->ShowCPVideo();
}

// Any missing link in the chain from the controller to the advertisement screen gives false, and
// Update then passes the press on to BackKey.
bool UIManager::AdTakesBackKey() {
    SDKController* sdk = SDKController::Instance();
    AdsManager* ads = sdk ? sdk->adsManager.Get() : nullptr;
    HouseAdsScreen* screen = ads ? ads->houseAdsScreen.Get() : nullptr;
    return screen && screen->TakesBackKey();
}

void UIManager::HideBanner() {
    bannerShown = false;
    if (SDKController* sdk = SDKController::Instance())
        if (AdsManager* ads = sdk->adsManager.Get()) ads->HideBanner();
}

// bannerShown tells what was last asked, not what is on screen: it turns true even when no
// controller or AdsManager is there.
void UIManager::ShowBanner() {
    bannerShown = true;
    if (SDKController* sdk = SDKController::Instance())
        if (AdsManager* ads = sdk->adsManager.Get()) ads->ShowBanner();
}
