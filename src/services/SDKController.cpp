/*
 * Starts the analytics, attribution and game-service back ends, passes events on to them, and
 * keeps a cross-promotion list that is read from the preferences and refreshed over HTTP. Awake
 * builds what needs only the engine's data folder and preferences, Start sets up what depends on
 * the settings, Update pumps the log the analytics back ends share, and OnDestroy finishes it. A
 * fetch runs as a task: success replaces the list in memory and in the preferences, while failure
 * leaves both alone and pushes back the time of the next try.
 */
#include "services/SDKController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/log/Vantor.h"
#include "platform/device/Screen.h"
#include "platform/io/Http.h"
#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/TaskScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/DesktopAnalytics.h"
#include "platform/sdk/GameServices.h"
#include "platform/sdk/WallClock.h"
#include "services/AdsManager.h"
#include "services/CPVideo.h"

using platform::Engine;

// Defined here, where the types the header only forward-declares are complete.
SDKController::~SDKController() = default;

// Names the settings that can be filled from outside. Run-time state such as cpApps, roll and
// isLoaded is left out on purpose of the list's role: it is built up while the game runs.
void SDKController::Fields(platform::FieldSink& f) {
    f("adsManager", &SDKController::adsManager);
    f("ATTRIBUTION_SDK_KEY", &SDKController::ATTRIBUTION_SDK_KEY);
    f("ATTRIBUTION_APP_ID_ANDROID", &SDKController::ATTRIBUTION_APP_ID_ANDROID);
    f("ATTRIBUTION_APP_ID_IOS", &SDKController::ATTRIBUTION_APP_ID_IOS);
    f("cpVideo", &SDKController::cpVideo);
    f("urlAds", &SDKController::urlAds);
    f("packageApp", &SDKController::packageApp);
    f("collectorUrl", &SDKController::collectorUrl);
    f("secondaryDependenciesMissing", &SDKController::secondaryDependenciesMissing);
}

namespace {
// The cached controller together with the id of the engine it was found under; the two must change
// together.
struct InstanceState {
    uint64_t engineId = 0;
    platform::Ref<SDKController> instance;
};
// The static outlives an engine, so the cache is dropped as soon as another engine is current. A
// controller cached under engine 1 is forgotten on the first call under engine 2; with no engine
// the id counts as 0.
InstanceState& CurrentState() {
    static InstanceState state;
    const uint64_t id = Engine::Current() ? Engine::Current()->Id() : 0;
    if (state.engineId != id) {
        state.engineId = id;
        state.instance.Reset();
    }
    return state;
}
}  // namespace

// Looks in the cache first, then in the scene, and creates an object only when both fail, so
// repeated calls give the same controller. Without an engine there is no scene to search, and the
// result is nullptr.
SDKController* SDKController::Instance() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    InstanceState& s = CurrentState();
    if (SDKController* c = s.instance.Get()) return c;
    platform::Scene& scene = engine->GetScene();
    SDKController* found = scene.FindObjectOfType<SDKController>(true);
    if (!found) found = scene.CreateObject("SDKController")->AddComponent<SDKController>();
    s.instance = platform::Ref<SDKController>(found);
    return found;
}

// A failed search leaves the cache empty, so the next call searches again and finds a controller
// added in the meantime.
SDKController* SDKController::Existing() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    InstanceState& s = CurrentState();
    if (SDKController* c = s.instance.Get()) return c;
    SDKController* found = engine->GetScene().FindObjectOfType<SDKController>(true);
    if (found) s.instance = platform::Ref<SDKController>(found);
    return found;
}

void SDKController::Awake() {
    Engine* engine = Engine::Current();
    // The first controller to get here takes the cache; a later one does not displace it, though
    // it still runs the rest of Awake.
    if (!CurrentState().instance) CurrentState().instance = platform::Ref<SDKController>(this);
    Init();
    // The back ends, the list and the retry wait live in this component, so its object has to
    // outlast the main menu's scene.
    GetSceneObject().SetSurviveSceneChange();
    platform::Application::SetTargetFrameRate(30);

    // One log is shared by the analytics back ends, so it must exist before they are built. Its
    // collector is set only in Start, when the settings are known.
    log_ = std::make_shared<platform::AnalyticsLog>(engine->Config().dataDir, platform::WallClock::Default());
    events_ = std::make_unique<platform::DesktopEventAnalytics>(log_);
    progression_ = std::make_unique<platform::DesktopProgressionAnalytics>(log_);
    attribution_ = std::make_unique<platform::DesktopAttribution>(log_);
    games_ = std::make_unique<platform::PrefsGameServices>(engine->GetPrefs());

    // Both paths activate the app: at once when the service is already up, otherwise through
    // InitCallback, which checks again.
    if (events_->IsInitialized())
        events_->ActivateApp();
    else
        events_->Init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
}

void SDKController::Start() {
    // The settings are in place now (the scene's and the command line's), so the back ends
    // that read them start here.
    log_->SetCollector(collectorUrl);
    // Built here rather than in Awake because the constructor takes the value of a setting.
    secondary_ = std::make_unique<platform::DesktopSecondaryAnalytics>(log_, !secondaryDependenciesMissing);
    // The name is copied before the check starts, so the callback, which runs on the check's
    // thread, need not reach through secondary_.
    const std::string serviceName = secondary_->ServiceName();
    secondary_->CheckAndFixDependenciesAsync([this, serviceName](platform::DependencyStatus status) {
        if (status == platform::DependencyStatus::Available) {
            IsSecondaryReady.store(true);
        } else {
            IsSecondaryReady.store(false);
            Vantor::LogError("Could not resolve all " + serviceName +
                             " dependencies: " + platform::DependencyStatusName(status));
        }
    });

    progression_->Initialize();
    attribution_->SetSdkKey(ATTRIBUTION_SDK_KEY);
    // Set before the attribution service is started, since the next line hands it the same flag.
    Vantor::isDebugBuild = platform::Application::IsDebugBuild();
    attribution_->SetIsDebug(Vantor::isDebugBuild);
    attribution_->SetAppId(ATTRIBUTION_APP_ID_ANDROID);
    attribution_->Start(ATTRIBUTION_SDK_KEY, GetSceneObject().Name());
}

// Events reach the collector through this call each frame; log_ is null until Awake has run.
void SDKController::Update() {
    if (log_) log_->Pump(Engine::Current()->GetHttp());
}

// The log gets a short, bounded time to finish. The second service is then ended while this object
// is still whole, because its check's callback captures `this`. The cache is cleared only if it
// holds this controller, so the end of a duplicate leaves the other in place.
void SDKController::OnDestroy() {
    if (log_) log_->Finish(kAnalyticsFinishSeconds);
    secondary_.reset();
    InstanceState& s = CurrentState();
    if (s.instance.Get() == this) s.instance.Reset();
}

void SDKController::InitCallback() {
    if (events_->IsInitialized())
        events_->ActivateApp();
    else
        Vantor::Log("Failed to Initialize the Event Analytics SDK");
}

// Hiding the game stops scaled time and showing it sets the scale to 1; no earlier scale is
// remembered.
void SDKController::OnHideGame(bool isGameShown) { Engine::Current()->timeScale = isGameShown ? 1.0f : 0.0f; }

// The event is recorded before the back ends are tested, so `sent` lists it even when none exists
// yet. It is listed once, under "events", though it may go to two services; the second takes text
// only, hence the conversion.
void SDKController::SendAnalytic(const std::string& eventName, const std::string& parameterName,
                                 const platform::AnalyticsValue& parameterValue) {
    sent.push_back({"events", eventName, parameterName, parameterValue});
    if (events_) events_->LogAppEvent(eventName, std::nullopt, {{parameterName, parameterValue}});
    SendSecondaryAnalytic(eventName, parameterName, platform::AnalyticsValueText(parameterValue));
}

// An event that comes before the dependency check has passed is dropped for this service, not
// queued.
void SDKController::SendSecondaryAnalytic(const std::string& eventName, const std::string& parameterName,
                                          const std::string& parameterValue) {
    if (secondary_ && IsSecondaryReady.load()) secondary_->LogEvent(eventName, parameterName, parameterValue);
}

void SDKController::SendProgressionEvent(platform::ProgressionStatus status, const std::string& progression01,
                                         int score) {
    // The record joins the status into the event name, while the back end below receives the
    // status itself.
    sent.push_back(
        {"progression", std::string("Progression:") + platform::ProgressionStatusName(status), progression01, score});
    if (progression_) progression_->AddProgressionEvent(status, progression01, score);
}

void SDKController::SendDesignEvent(const std::string& eventName, float value) {
    sent.push_back({"design", eventName, "", static_cast<double>(value)});
    if (progression_) progression_->AddDesignEvent(eventName, value);
}

// Starts a chain of callbacks: authentication, then loading the achievements, then reporting one.
// A player who is already authenticated does not set it off again.
void SDKController::LoginSocial() {
    if (!games_ || games_->IsAuthenticated()) return;
    games_->Authenticate([this](bool success) { ProcessAuthentication(success); });
}

void SDKController::ProcessAuthentication(bool success) {
    if (!success) {
        Vantor::Log("Failed to authenticate");
        return;
    }
    Vantor::Log("Authenticated, checking achievements");
    games_->LoadAchievements([this](const std::vector<platform::Achievement>& a) { ProcessLoadedAchievements(a); });
}

void SDKController::ProcessLoadedAchievements(const std::vector<platform::Achievement>& achievements) {
    if (!achievements.empty())
        Vantor::Log("Got " + std::to_string(achievements.size()) + " achievements");
    else
        Vantor::Log("Error: no achievements found");
    // The report does not depend on the loaded list, which is only logged: progress of 100 is sent
    // even when the list is empty.
    games_->ReportProgress(ACHIEVEMENT_ID, 100.0, [](bool ok) {
        Vantor::Log(ok ? "Successfully reported achievement progress" : "Failed to report achievement");
    });
}

// A cached list lets the panel show an app before the server has answered. isLoaded stays false
// for it, so ShowCPVideo still asks for a fresh one. An unreadable cache leaves cpApps empty and
// the fetch goes ahead all the same.
void SDKController::Init() {
    platformCode = 1;
    const std::string cached = Engine::Current()->GetPrefs().GetString(CPVIDEO_KEY, "");
    if (!cached.empty()) {
        std::string error;
        if (std::optional<B_Apps> list = B_Apps::FromWrapped(cached, &error))
            cpApps = std::move(list);
        else
            platform::Log::Error("SDKController: the cached cross-promotion list is unreadable (" + error +
                                 "); waiting for the server's");
    }
    LoadCPVideo();
}

// The "?" is added unconditionally, so urlAds must not carry a query of its own.
std::string SDKController::CPRequestUrl() const {
    return urlAds + "?pkg=" + packageApp + "&plt=" + std::to_string(platformCode);
}

void SDKController::LoadCPVideo() {
    // One fetch at a time, and none while a failed one's wait runs: a host that does not
    // answer is not asked again on every main-menu entry.
    if (Engine::Current()->Tasks().IsRunning(cpFetch_) || platform::Time::RealTime() < cpRetryAt_) return;
    ++cpFetches_;
    cpFetch_ = StartTask(LoadCPVideoTask());
}

// The count is raised first, so the first failure uses the power 0. The waits run 5, 10, 20, 40,
// 80 and 160 seconds; the seventh would be 320 and is cut to 300.
void SDKController::CPFetchFailed() {
    ++cpFailuresInARow_;
    const double wait = std::min(kCpRetryMaxSeconds, kCpRetryFirstSeconds * std::pow(2.0, cpFailuresInARow_ - 1));
    cpRetryAt_ = platform::Time::RealTime() + wait;
}

platform::Task SDKController::LoadCPVideoTask() {
    // The settings may still change before the first frame (the scene's, the command line's);
    // the request goes out with those in place.
    co_await platform::NextFrame();
    const std::string url = CPRequestUrl();
    std::shared_ptr<platform::HttpRequest> request = Engine::Current()->GetHttp().Get(url);
    co_await platform::WaitFor(request);
    if (!request->Error().empty()) {
        CPFetchFailed();
        // Each main-menu entry tries again until one succeeds: the same failure is told once.
        const std::string line = "SDKController: cross-promotion request " + url + " failed (" + request->Error() +
                                 "); the list at hand stays";
        // Compared by full text, so a different error or URL is a warning again while a repeat
        // goes to the ordinary log.
        if (line != lastCpFailure_)
            platform::Log::Warning(line);
        else
            Vantor::Log(line);
        lastCpFailure_ = line;
        co_return;
    }
    const std::string& body = request->Text();
    // Checked before parsing, so an oversized answer costs no parse and never reaches the cache.
    if (body.size() > kMaxCpAnswerBytes) {
        CPFetchFailed();
        platform::Log::Warning("SDKController: cross-promotion answer of " + std::to_string(body.size()) +
                               " bytes is too long; the list at hand stays");
        co_return;
    }
    std::string wrapped, error;
    // Besides the list, this fills `wrapped`, the text stored below and read back by FromWrapped
    // on the next run.
    std::optional<B_Apps> list = B_Apps::FromAnswer(body, &wrapped, &error);
    if (!list) {
        CPFetchFailed();
        platform::Log::Warning("SDKController: cross-promotion answer is not a list of apps (" + error +
                               "); the list at hand stays");
        co_return;
    }
    // Clearing the count as well as the time makes the next failure start from the 5-second wait
    // again.
    cpFailuresInARow_ = 0;
    cpRetryAt_ = 0;
    cpApps = std::move(list);
    isLoaded = true;
    platform::Prefs& prefs = Engine::Current()->GetPrefs();
    prefs.SetString(CPVIDEO_KEY, wrapped);
    prefs.Save();
}

// Searches the scene whenever the reference is empty, because this controller survives scene
// changes and the panel belongs to the main menu.
CPVideo* SDKController::Panel() {
    if (!cpVideo)
        if (CPVideo* found = Engine::Current()->GetScene().FindObjectOfType<CPVideo>(true))
            cpVideo = platform::Ref<CPVideo>(found);
    return cpVideo.Get();
}

// Without a list this only starts a fetch, and the panel stays as it is until a later call. With a
// cached list that has not been refreshed in this run, it starts a fetch and still shows an app.
void SDKController::ShowCPVideo() {
    if (!cpApps) {
        isLoaded = false;
        LoadCPVideo();
        return;
    }
    if (!isLoaded) LoadCPVideo();
    CPVideo* panel = Panel();
    if (!panel) return;
    const std::vector<B_App>& apps = cpApps->apps;
    if (apps.empty()) {
        LoadCPVideo();
        return;
    }
    // An even roll picks and an odd one repeats: rolls 0 and 1 show one app, rolls 2 and 3 the
    // next pick, which may be the same app again. The upper bound of Range is inclusive, hence the
    // size less one.
    if (roll % 2 == 0 || !currentCpApp) {
        const int i = Engine::Current()->GetRandom().Range(0, static_cast<int>(apps.size()) - 1);
        // A copy, so the app stays valid for its second showing even if a fetch replaces the list
        // in between.
        currentCpApp = apps[static_cast<size_t>(i)];
    }
    // Reached only when an app is about to play, so calls without a panel or a list do not use up
    // a showing.
    roll += 1;
    panel->Play(currentCpApp->Title, currentCpApp->VideoURL, currentCpApp->URL);
}

void SDKController::HideCPVideo() {
    if (CPVideo* panel = Panel()) panel->Stop();
}
