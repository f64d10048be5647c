#pragma once
// The one place where the game meets its outside services: the four analytics services, the
// achievement through the game services, and the reference to the advertising controller.
// Every game event goes through SendAnalytic to the event service and, once its dependency
// check has passed, the second service; the progression service takes design and progression
// events. Desktop back ends: platform/sdk's DesktopAnalytics over one AnalyticsLog in the data
// folder, sent to `collectorUrl` when one is set.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/GameServices.h"

namespace platform {
class FieldSink;
class AnalyticsLog;
}  // namespace platform

class AdsManager;

class SDKController : public platform::Component {
public:
    platform::Ref<AdsManager> adsManager;  // configured on the scene object

    std::string ATTRIBUTION_SDK_KEY;         // setting
    std::string ATTRIBUTION_APP_ID_ANDROID;  // setting
    std::string ATTRIBUTION_APP_ID_IOS;      // setting; not read on the desktop or Android

    // Desktop back-end settings, read before the first frame.
    std::string collectorUrl;                   // analytics collector; "" keeps events in the log only
    bool secondaryDependenciesMissing = false;  // the second service's check fails (desktop stand-in)

    // The second service passed its dependency check; written once, on the check's thread.
    std::atomic<bool> IsSecondaryReady{false};

    static void Fields(platform::FieldSink& f);
    ~SDKController() override;

    // The cached controller; else the scene's; else a new object "SDKController" holding one
    // (without `adsManager`).
    static SDKController* Instance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // `parameterValue` is an integer, a boolean or a string.
    void SendAnalytic(const std::string& eventName, const std::string& parameterName,
                      const platform::AnalyticsValue& parameterValue);
    void SendSecondaryAnalytic(const std::string& eventName, const std::string& parameterName,
                               const std::string& parameterValue);
    // The progression service's events (the rows of the event table that name one).
    void SendProgressionEvent(platform::ProgressionStatus status, const std::string& progression01, int score);
    void SendDesignEvent(const std::string& eventName, float value);

    void LoginSocial();
    void OnHideGame(bool isGameShown);
    void InitCallback();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<platform::Achievement>& achievements);

    static constexpr const char* ACHIEVEMENT_ID = "Achievement01";

    // The back ends (nullptr before Awake), for the report and tests.
    platform::AnalyticsLog* Analytics() const { return log_.get(); }
    platform::GameServices* Games() const { return games_.get(); }

private:
    std::shared_ptr<platform::AnalyticsLog> log_;
    std::unique_ptr<platform::EventAnalytics> events_;
    std::unique_ptr<platform::ProgressionAnalytics> progression_;
    std::unique_ptr<platform::AttributionService> attribution_;
    std::unique_ptr<platform::GameServices> games_;
    // Last: destroyed first, joining the check's thread before the flag it writes goes away.
    std::unique_ptr<platform::SecondaryAnalytics> secondary_;
};
