/*
 * Collects a run's timing figures and writes them as JSON. Frame times are counted into histogram
 * bins and percentiles are worked out on demand, while named callbacks wait in one process-wide,
 * mutex-guarded registry until BuildReport calls them. WriteReport gets its text from BuildReport,
 * so a section has to be registered before then to appear.
 */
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
    return name == "frames" || name == "seed" || name == "gameSeconds" || name == "wallSeconds" ||
           name == "frameTimeMs" || name == "mode";
}
}  // namespace

void FrameTimeHistogram::Add(double ms) {
    if (!std::isfinite(ms) || ms < 0) ms = 0;  // a clock step backwards counts as no time
    size_t bin = 0;
    if (ms > MIN_MS) {
        // Rounding up picks the bin whose upper edge is at or above ms: 1 ms gives ln(1000) /
        // ln(1.01) = 694.2, so bin 695, with an upper edge of about 1.008 ms.
        const double index = std::ceil(std::log(ms / MIN_MS) / std::log(GROWTH));
        bin = index >= static_cast<double>(BINS - 1) ? BINS - 1 : static_cast<size_t>(index);
    }
    ++bins_[bin];
    // count_ must still hold the old count here: min_ starts at 0, so without the first-sample
    // test no time could replace it.
    if (count_ == 0 || ms < min_) min_ = ms;
    if (count_ == 0 || ms > max_) max_ = ms;
    ++count_;
}

FrameTimePercentiles FrameTimeHistogram::Percentiles() const {
    FrameTimePercentiles p;
    if (count_ == 0) return p;
    auto rank = [&](double q) {
        // Nearest rank, counted from 1: of 10 frames, p50 wants the 5th and p95 the 10th (9.5
        // rounded up).
        const uint64_t wanted =
            std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(q / 100.0 * static_cast<double>(count_))), 1, count_);
        uint64_t seen = 0;
        size_t bin = 0;
        for (; bin < BINS; ++bin) {
            seen += bins_[bin];
            if (seen >= wanted) break;
        }
        if (bin >= BINS - 1) return max_;  // the open-ended top bin
        const double upper = MIN_MS * std::pow(GROWTH, static_cast<double>(bin));
        return std::clamp(upper, min_, max_);
    };
    p.p50 = rank(50);
    p.p95 = rank(95);
    p.p99 = rank(99);
    p.max = max_;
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
    const FrameTimePercentiles p = s.frameMs.Percentiles();
    j["frameTimeMs"] = {{"p50", p.p50}, {"p95", p.p95}, {"p99", p.p99}, {"max", p.max}};
    std::map<std::string, ReportSections::Section> sections;
    {
        // The callbacks run on a copy after the lock is released, so a section may itself call Add
        // or Remove; the mutex is not recursive.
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
    // Closing flushes the buffer, so a late write error still shows in the stream state tested
    // below. A folder that could not be created shows there too, as a failed open.
    out.close();
    if (!out) {
        Log::Error("report: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace platform
