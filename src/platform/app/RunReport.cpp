#include "platform/app/RunReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, ReportSections::Section> sections;
};
Registry& R() {
    static Registry r;
    return r;
}
bool IsCoreKey(const std::string& name) {
    return name == "frames" || name == "seed" || name == "gameSeconds" || name == "wallSeconds" || name == "frameTimeMs" || name == "mode";
}
}  // namespace

FrameTimePercentiles ComputePercentiles(std::vector<double> ms) {
    FrameTimePercentiles p;
    if (ms.empty()) return p;
    std::sort(ms.begin(), ms.end());
    auto rank = [&](double q) {
        const auto n = static_cast<double>(ms.size());
        size_t i = static_cast<size_t>(std::ceil(q / 100.0 * n));
        return ms[std::clamp<size_t>(i, 1, ms.size()) - 1];
    };
    p.p50 = rank(50);
    p.p95 = rank(95);
    p.p99 = rank(99);
    p.max = ms.back();
    return p;
}

void ReportSections::Add(const std::string& name, Section section) {
    if (IsCoreKey(name) || name.empty()) {
        Log::Error("report: \"" + name + "\" is not a usable section name");
        return;
    }
    std::lock_guard lock(R().mutex);
    R().sections[name] = std::move(section);
}

void ReportSections::Remove(const std::string& name) {
    std::lock_guard lock(R().mutex);
    R().sections.erase(name);
}

void ReportSections::Clear() {
    std::lock_guard lock(R().mutex);
    R().sections.clear();
}

std::string BuildReport(const RunSummary& s) {
    nlohmann::ordered_json j;
    j["mode"] = s.mode;
    j["seed"] = s.seed;
    j["frames"] = s.frames;
    j["gameSeconds"] = s.gameSeconds;
    j["wallSeconds"] = s.wallSeconds;
    const FrameTimePercentiles p = ComputePercentiles(s.frameMs);
    j["frameTimeMs"] = {{"p50", p.p50}, {"p95", p.p95}, {"p99", p.p99}, {"max", p.max}};
    std::map<std::string, ReportSections::Section> sections;
    {
        std::lock_guard lock(R().mutex);
        sections = R().sections;
    }
    for (const auto& [name, section] : sections) {
        try {
            j[name] = section ? nlohmann::ordered_json(section()) : nlohmann::ordered_json();
        } catch (const std::exception& e) {
            Log::Error("report: section \"" + name + "\" failed: " + e.what());
            j[name] = nullptr;
        }
    }
    return j.dump(2);
}

bool WriteReport(const std::filesystem::path& file, const RunSummary& summary) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << BuildReport(summary) << "\n";
    out.close();
    if (!out) {
        Log::Error("report: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace platform
