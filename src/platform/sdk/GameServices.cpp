/*
 * Keeps achievement progress as one JSON object inside a single preferences string. Loading and
 * reporting both parse that string afresh, so no copy is held between calls. Authentication has to
 * come first: before it, loading yields an empty list and reporting fails.
 */
#include "platform/sdk/GameServices.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/io/Prefs.h"
#include "platform/log/Log.h"

namespace platform {

namespace {
// Parses without exceptions; broken text or a value that is not an object is logged and treated as
// no achievements.
nlohmann::json Stored(const Prefs& prefs) {
    const std::string text = prefs.GetString(PrefsGameServices::kPrefsKey, "{}");
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(std::string("Game services: stored \"") + PrefsGameServices::kPrefsKey +
                   "\" is not an object of achievements; read as none");
        return nlohmann::json::object();
    }
    return j;
}
}  // namespace

void PrefsGameServices::Authenticate(std::function<void(bool)> done) {
    authenticated_ = true;
    if (done) done(true);
}

void PrefsGameServices::LoadAchievements(std::function<void(const std::vector<Achievement>&)> done) {
    std::vector<Achievement> list;
    const nlohmann::json stored = authenticated_ ? Stored(prefs_) : nlohmann::json::object();
    for (const auto& [id, v] : stored.items()) {
        if (!v.is_number()) continue;
        // A stored 150 is listed as 100 and completed, a stored -5 as 0.
        const double p = std::clamp(v.get<double>(), 0.0, 100.0);
        list.push_back({id, p, p >= 100.0});
    }
    if (done) done(list);
}

void PrefsGameServices::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    bool ok = authenticated_ && !id.empty() && std::isfinite(percent);
    if (ok) {
        nlohmann::json j = Stored(prefs_);
        const double before = j.contains(id) && j[id].is_number() ? j[id].get<double>() : 0.0;
        // With 40 stored, a report of 25 keeps 40 and one of 130 stores 100.
        j[id] = std::max(before, std::clamp(percent, 0.0, 100.0));
        prefs_.SetString(kPrefsKey, j.dump());
        // Saved with every report, so `done` receives the outcome of the save itself.
        ok = prefs_.Save();
    }
    if (done) done(ok);
}

}  // namespace platform
