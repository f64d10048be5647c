#pragma once
// The --report file: what a run did (frames, game and wall seconds, frame-time percentiles)
// plus named sections that other code contributes (the game adds its screen, level, cash and
// stage results). Sections are read once, when the report is written.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

struct FrameTimePercentiles {
    double p50 = 0, p95 = 0, p99 = 0, max = 0;  // milliseconds
};

// Frame times in a fixed number of logarithmic bins, so a run of any length holds the same
// few kilobytes. Bins are 1 % wide from 1 µs to 1000 s (shorter and longer times fall in the
// end bins); a percentile is the upper edge of its nearest-rank bin, kept within the exact
// smallest and largest times seen, so it is at most 1 % above the exact value.
class FrameTimeHistogram {
public:
    void Add(double ms);
    FrameTimePercentiles Percentiles() const;
    uint64_t Count() const { return count_; }

    static constexpr double MIN_MS = 0.001;
    static constexpr double GROWTH = 1.01;  // ratio of one bin's upper edge to its lower
    static constexpr size_t BINS = 2084;    // 1.01^2083 > 1e9: MIN_MS to 1000 s

private:
    std::array<uint64_t, BINS> bins_{};
    uint64_t count_ = 0;
    double min_ = 0, max_ = 0;
};

struct RunSummary {
    unsigned long long frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    FrameTimeHistogram frameMs;   // wall time of the frames
    std::string mode;             // "headless" or "windowed"
    unsigned long long seed = 0;  // seed of the engine's random source
};

class ReportSections {
public:
    using Section = std::function<nlohmann::json()>;
    // Replaces a section of the same name. The core keys (frames, gameSeconds, wallSeconds,
    // frameTimeMs, mode) cannot be used.
    static void Add(const std::string& name, Section section);
    static void Remove(const std::string& name);
    static void Clear();
};

// The report as JSON text. A section that throws is logged and reported as null.
std::string BuildReport(const RunSummary& summary);
// Writes it; false (logged) when the file cannot be written.
bool WriteReport(const std::filesystem::path& file, const RunSummary& summary);

}  // namespace platform
