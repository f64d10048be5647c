#pragma once
// The four analytics SDKs by role, as the game calls them: the event service (named events
// with parameters), the second service (one string parameter, usable once its dependency
// check has passed), the progression service (progression and design events) and the
// attribution service (configured, sent nothing). Phone builds put the vendors' SDKs behind
// these; the desktop build logs through DesktopAnalytics.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// An event's parameter value: integers, booleans and strings are what the game sends.
using AnalyticsValue = std::variant<bool, int, double, std::string>;
// Integers in decimal digits, booleans as "True" or "False", strings as they are.
std::string AnalyticsValueText(const AnalyticsValue& value);

class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitialized` runs once initialisation has finished or failed (IsInitialized says
    // which); `onHideGame` runs with false when the service hides the game's view, true when it
    // shows it again. Both on the main thread.
    virtual void Init(std::function<void()> onInitialized, std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::map<std::string, AnalyticsValue>& parameters) = 0;
};

enum class DependencyStatus : int { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther, COUNT };
const char* DependencyStatusName(DependencyStatus status);

class SecondaryAnalytics {
public:
    virtual ~SecondaryAnalytics() = default;
    virtual std::string ServiceName() const = 0;
    // `done` runs once, on a worker thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) = 0;
};

enum class ProgressionStatus : int { Start, Complete, Fail, COUNT };
const char* ProgressionStatusName(ProgressionStatus status);

class ProgressionAnalytics {
public:
    virtual ~ProgressionAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01, int score) = 0;
    virtual void AddDesignEvent(const std::string& eventName, float value) = 0;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetIsDebug(bool on) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // `callbackObject` names the scene object that receives the service's callbacks.
    virtual void Start(const std::string& key, const std::string& callbackObject) = 0;
};

}  // namespace platform
