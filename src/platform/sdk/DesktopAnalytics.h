#pragma once
// The desktop back ends of the four analytics services: each writes its calls as events of
// its own service name ("events", "secondary", "progression", "attribution") to one shared
// AnalyticsLog.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdk/Analytics.h"

namespace platform {

class AnalyticsLog;

class DesktopEventAnalytics : public EventAnalytics {
public:
    explicit DesktopEventAnalytics(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    bool IsInitialized() const override { return initialized_; }
    // Initialises at once and calls `onInitialized` before returning; the desktop never hides
    // the game's view.
    void Init(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::map<std::string, AnalyticsValue>& parameters) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    bool initialized_ = false;
};

class DesktopSecondaryAnalytics : public SecondaryAnalytics {
public:
    // `dependenciesPresent` false makes the check report UnavailableMissing (a desktop stand-in
    // for a phone without the service's libraries).
    DesktopSecondaryAnalytics(std::shared_ptr<AnalyticsLog> log, bool dependenciesPresent)
        : log_(std::move(log)), present_(dependenciesPresent) {}
    // Joins the check's thread.
    ~DesktopSecondaryAnalytics() override;
    std::string ServiceName() const override { return "Secondary Analytics"; }
    // Checks on its own thread that the log can be written.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    bool present_;
    std::thread check_;
};

class DesktopProgressionAnalytics : public ProgressionAnalytics {
public:
    explicit DesktopProgressionAnalytics(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    void Initialize() override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01, int score) override;
    void AddDesignEvent(const std::string& eventName, float value) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    bool initialized_ = false;
};

class DesktopAttribution : public AttributionService {
public:
    explicit DesktopAttribution(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    void SetSdkKey(const std::string& key) override { key_ = key; }
    void SetIsDebug(bool on) override { debug_ = on; }
    void SetAppId(const std::string& appId) override { appId_ = appId; }
    void Start(const std::string& key, const std::string& callbackObject) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    std::string key_, appId_;
    bool debug_ = false;
};

}  // namespace platform
