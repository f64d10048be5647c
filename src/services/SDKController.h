#pragma once
// The one place where the game meets its outside services: the four analytics services, the
// achievement through the game services, and the reference to the advertising controller.
// Every game event goes through SendAnalytic to the event service and, once its dependency
// check has passed, the second service; the progression service takes design and progression
// events. Desktop back ends: platform/sdk's DesktopAnalytics over one AnalyticsLog in the data
// folder, sent to `collectorUrl` when one is set. It also owns the cross-promotion list: fetched
// from `urlAds` over HTTP, cached in the preferences under "cpvideo", and shown one app at a
// time on the main menu's CPVideo panel.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/GameServices.h"
#include "services/B_Apps.h"
#include "services/RecentLog.h"

namespace platform {
class FieldSink;
class AnalyticsLog;
}  // namespace platform

class AdsManager;
class CPVideo;

class SDKController : public platform::Component {
public:
    platform::Ref<AdsManager> adsManager;  // configured on the scene object

    std::string ATTRIBUTION_SDK_KEY;         // setting
    std::string ATTRIBUTION_APP_ID_ANDROID;  // setting
    std::string ATTRIBUTION_APP_ID_IOS;      // setting; not read on the desktop or Android

    // Cross-promotion. The panel is the scene's CPVideo (the main menu's) when not set here.
    platform::Ref<CPVideo> cpVideo;
    // The cross-promotion server's endpoint (setting).
    std::string urlAds = "https://ads.ornik-vantor.example/crosspromotion/serve_ads_video.php";
    std::string packageApp = "com.ornik.vantor.slowfire";  // this game's package name (setting)
    std::optional<B_Apps> cpApps;                          // the list at hand; none before one is read
    std::optional<B_App> currentCpApp;                     // the app last chosen for the panel
    // The platform code sent with the request, 1 (`platform` would hide the namespace here).
    int32_t platformCode = 1;
    int32_t roll = 0;                                      // main-menu entries that showed an app
    bool isLoaded = false;                                 // a fetch succeeded during this run
    static constexpr const char* CPVIDEO_KEY = "cpvideo";  // preferences key of the cached list
    // A longer answer is refused unread: a list of a few apps is a few kilobytes.
    static constexpr size_t kMaxCpAnswerBytes = size_t{1} << 20;
    // After a failed fetch no other starts for this many real seconds, doubled with each
    // failure in a row up to the cap; a success ends the wait.
    static constexpr double kCpRetryFirstSeconds = 5;
    static constexpr double kCpRetryMaxSeconds = 300;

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
    // The cached or the scene's controller; nullptr when there is none (nothing is created).
    static SDKController* Existing();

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

    // Every analytics event that reached this controller, in order, whoever sent it: the
    // service it went to ("events", "progression", "design"), its name and its one parameter
    // (progression: "Progression:<status>", the progression name and the score; design: no
    // parameter name). The newest RecentLog capacity are kept, for the report.
    struct SentEvent {
        std::string service, name, parameter;
        platform::AnalyticsValue value;
    };
    RecentLog<SentEvent> sent;

    void LoginSocial();
    void OnHideGame(bool isGameShown);
    void InitCallback();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<platform::Achievement>& achievements);

    static constexpr const char* ACHIEVEMENT_ID = "Achievement01";
    // Real seconds the end of a run waits for an analytics batch still out: a collector that
    // answers takes milliseconds, and quitting must not wait on a network that does not (a
    // batch left unanswered stays in the outbox and is sent again by the next run).
    static constexpr double kAnalyticsFinishSeconds = 0.2;

    // Cross-promotion: reads the cached list and starts a fetch (at creation).
    void Init();
    // Starts a fetch, unless one is still out or the wait after a failed one (see
    // kCpRetryFirstSeconds) has not run out; a success replaces the list and the cache.
    void LoadCPVideo();
    // On entering the main menu: the next app (each random pick shows twice) on the panel.
    void ShowCPVideo();
    void HideCPVideo();
    // The request of a fetch: urlAds + "?pkg=" + packageApp + "&plt=" + platformCode, unencoded.
    std::string CPRequestUrl() const;
    // Fetches started during this run.
    int CPFetchCount() const { return cpFetches_; }

    // The back ends (nullptr before Awake), for the report and tests.
    platform::AnalyticsLog* Analytics() const { return log_.get(); }
    platform::GameServices* Games() const { return games_.get(); }

private:
    platform::Task LoadCPVideoTask();
    CPVideo* Panel();

    void CPFetchFailed();

    int cpFetches_ = 0;
    platform::TaskHandle cpFetch_;  // the fetch last started; one runs at a time
    int cpFailuresInARow_ = 0;      // failed fetches since the last success
    double cpRetryAt_ = 0;          // real seconds (Time::RealTime) before which no fetch starts
    std::string lastCpFailure_;     // the fetch failure last logged as a warning
    std::shared_ptr<platform::AnalyticsLog> log_;
    std::unique_ptr<platform::EventAnalytics> events_;
    std::unique_ptr<platform::ProgressionAnalytics> progression_;
    std::unique_ptr<platform::AttributionService> attribution_;
    std::unique_ptr<platform::GameServices> games_;
    // Last: destroyed first, joining the check's thread before the flag it writes goes away.
    std::unique_ptr<platform::SecondaryAnalytics> secondary_;
};
