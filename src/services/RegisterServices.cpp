/*
 * Ties each component type of the services to the name that scene data uses for it; a name changed
 * here must be changed in that data too, or the lookup fails.
 */
#include "services/RegisterServices.h"

#include "platform/scene/ComponentRegistry.h"
#include "services/AdsManager.h"
#include "services/CPVideo.h"
#include "services/HouseAdsScreen.h"
#include "services/LocalNotificationManager.h"
#include "services/SDKController.h"

void RegisterServicesComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<AdsManager>("AdsManager");
    ComponentRegistry::Register<SDKController>("SDKController");
    ComponentRegistry::Register<LocalNotificationManager>("LocalNotificationManager");
    ComponentRegistry::Register<HouseAdsScreen>("HouseAdsScreen");
    ComponentRegistry::Register<CPVideo>("CPVideo");
}
