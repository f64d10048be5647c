#pragma once
// The --report file: what a run did (frames, game and wall seconds, frame-time percentiles)
// plus named sections that other code contributes (the game adds its screen, level, cash and
// stage results). Sections are read once, when the report is written.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

struct FrameTimePercentiles {
    double p50 = 0, p95 = 0, p99 = 0, max = 0;  // milliseconds
};

// Nearest-rank percentiles; all zero for no samples.
FrameTimePercentiles ComputePercentiles(std::vector<double> frameMs);

struct RunSummary {
    unsigned long long frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<double> frameMs;  // wall time of each frame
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
