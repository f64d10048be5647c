/*
 * Turns each analytics call into one record in the shared AnalyticsLog, made of a service name, an
 * event name and a JSON object of parameters. The event and progression services keep an
 * initialised flag, but logging an event does not consult it. The secondary service differs by
 * running its dependency check on a thread of its own, which the next check or the destructor
 * joins. The attribution service collects its settings through setters and writes them out on
 * Start.
 */
#include "platform/sdk/DesktopAnalytics.h"

#include <array>

#include "platform/log/Log.h"
#include "platform/sdk/AnalyticsLog.h"

namespace platform {

namespace {
// Indexed by the enum's value, so the names must stay in the order of the enumerators.
constexpr std::array<const char*, static_cast<size_t>(DependencyStatus::COUNT)> kDependencyNames = {
    "Available", "UnavailableDisabled", "UnavailableMissing", "UnavailableOther"};
constexpr std::array<const char*, static_cast<size_t>(ProgressionStatus::COUNT)> kProgressionNames = {
    "Start", "Complete", "Fail"};
static_assert(kDependencyNames.size() == static_cast<size_t>(DependencyStatus::COUNT));
static_assert(kProgressionNames.size() == static_cast<size_t>(ProgressionStatus::COUNT));

// Each alternative keeps its own JSON type: a bool becomes true, not the "True" of
// AnalyticsValueText.
nlohmann::json ToJson(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    const auto i = static_cast<size_t>(status);
    return i < kDependencyNames.size() ? kDependencyNames[i] : "?";
}

const char* ProgressionStatusName(ProgressionStatus status) {
    const auto i = static_cast<size_t>(status);
    return i < kProgressionNames.size() ? kProgressionNames[i] : "?";
}

std::string AnalyticsValueText(const AnalyticsValue& value) {
    struct Text {
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // The JSON writer gives the shortest text that reads back as the same double: 0.1 gives
        // "0.1", where std::to_string would give "0.100000".
        std::string operator()(double d) const { return nlohmann::json(d).dump(); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Text{}, value);
}

void DesktopEventAnalytics::Init(std::function<void()> onInitialized, std::function<void(bool)>) {
    // Set before the callback runs, so IsInitialized() is already true inside it.
    initialized_ = true;
    log_->Record("events", "Initialize", {});
    if (onInitialized) onInitialized();
}

void DesktopEventAnalytics::ActivateApp() { log_->Record("events", "ActivateApp", {}); }

void DesktopEventAnalytics::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                        const std::map<std::string, AnalyticsValue>& parameters) {
    // Starts as an object so that an event without parameters is recorded as {} and not as null.
    nlohmann::json p = nlohmann::json::object();
    for (const auto& [k, v] : parameters) p[k] = ToJson(v);
    // Written after the parameters, so it replaces a parameter of the same name.
    if (valueToSum) p["_valueToSum"] = *valueToSum;
    log_->Record("events", name, std::move(p));
}

DesktopSecondaryAnalytics::~DesktopSecondaryAnalytics() {
    if (check_.joinable()) check_.join();
}

void DesktopSecondaryAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Assigning to a std::thread that is still joinable ends the program, so a second call first
    // waits for the earlier check.
    if (check_.joinable()) check_.join();
    // Works on copies and not on this object; `done` runs on the checking thread, except in the
    // browser build. Missing dependencies are reported ahead of a log that cannot be written.
    auto check = [log = log_, present = present_, done = std::move(done)] {
        DependencyStatus status = DependencyStatus::Available;
        if (!present)
            status = DependencyStatus::UnavailableMissing;
        else if (!log->Writable())
            status = DependencyStatus::UnavailableOther;
        if (done) done(status);
    };
#ifdef __EMSCRIPTEN__
    check();  // no threads in the page; the answer is the same
#else
    check_ = std::thread(std::move(check));
#endif
}

void DesktopSecondaryAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                         const std::string& value) {
    log_->Record("secondary", name, {{parameterName, value}});
}

void DesktopProgressionAnalytics::Initialize() {
    // Repeated calls add no second Initialize record.
    if (initialized_) return;
    initialized_ = true;
    log_->Record("progression", "Initialize", {});
}

void DesktopProgressionAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                                      int score) {
    log_->Record("progression", std::string("Progression:") + ProgressionStatusName(status),
                 {{"progression01", progression01}, {"score", score}});
}

void DesktopProgressionAnalytics::AddDesignEvent(const std::string& eventName, float value) {
    // Every design event is recorded under the name "Design"; its own name travels as a parameter.
    log_->Record("progression", "Design", {{"eventName", eventName}, {"value", value}});
}

void DesktopAttribution::Start(const std::string& key, const std::string& callbackObject) {
    // An empty key is only noted, and the start is still recorded. The app id and debug flag are
    // read now, so their setters must be called first.
    if (key.empty()) Log::Info("Attribution: started without an SDK key");
    log_->Record("attribution", "Start", {{"appId", appId_}, {"callbackObject", callbackObject}, {"debug", debug_}});
}

}  // namespace platform
