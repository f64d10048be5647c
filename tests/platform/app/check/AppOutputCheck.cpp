// Checks what a slowfire run left behind, for the end-to-end CTests:
//   app_output_check png FILE WIDTH HEIGHT   the start scene's screenshot
//   app_output_check report FILE FRAMES      a --report file
//   app_output_check stages FILE1 FILE2 A B  two autoplay reports of stages A..B: every stage won,
//                                            the same outcome both times
//   app_output_check states FILE STATE...    the screen states a run entered, in order
// Exit 0 when every check passes; otherwise each failure is printed and the exit code is 1.
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

struct Image {
    int w = 0, h = 0;
    const unsigned char* px = nullptr;
    const unsigned char* At(int x, int y) const { return px + (static_cast<size_t>(y) * w + x) * 4; }
};

// Fraction of pixels in the region (fractions of the image, top-left origin) that pass.
template <class Pred>
double Share(const Image& img, double x0, double y0, double x1, double y1, Pred pred) {
    int n = 0, hit = 0;
    for (int y = static_cast<int>(y0 * img.h); y < static_cast<int>(y1 * img.h); ++y)
        for (int x = static_cast<int>(x0 * img.w); x < static_cast<int>(x1 * img.w); ++x) {
            const unsigned char* p = img.At(x, y);
            ++n;
            hit += pred(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n ? static_cast<double>(hit) / n : 0.0;
}

int CheckPng(const char* file, int width, int height) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(file, &img.w, &img.h, &n, 4);
    Check(data != nullptr, std::string("readable PNG ") + file);
    if (!data) return 1;
    img.px = data;
    Check(img.w == width && img.h == height, "size " + std::to_string(img.w) + "x" + std::to_string(img.h) +
                                                 ", expected " + std::to_string(width) + "x" + std::to_string(height));

    std::set<int> colours;
    for (int y = 0; y < img.h; y += 2)
        for (int x = 0; x < img.w; x += 2) {
            const unsigned char* p = img.At(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    Check(colours.size() >= 64, "not blank: " + std::to_string(colours.size()) + " distinct colours");

    // The main menu over the stage: the white title near the top, the green hills of the stage
    // below the title, the orange play button to the right of the runner.
    auto light = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
    const double title = Share(img, 0.2, 0.18, 0.8, 0.24, light);
    Check(title > 0.08, "light title text near the top: " + std::to_string(title));
    auto green = [](int r, int g, int b) { return g > r + 25 && g > b + 25; };
    const double ground = Share(img, 0.0, 0.42, 0.35, 0.52, green);
    Check(ground > 0.5, "green hills of the stage behind the menu: " + std::to_string(ground));
    auto orange = [](int r, int g, int b) { return r > 200 && g > 100 && g < 170 && b < 80; };
    const double button = Share(img, 0.58, 0.72, 0.9, 0.78, orange);
    Check(button > 0.3, "orange play button: " + std::to_string(button));
    stbi_image_free(data);
    return failures ? 1 : 0;
}

int CheckReport(const char* file, long long frames) {
    std::ifstream in(file);
    Check(static_cast<bool>(in), std::string("readable report ") + file);
    if (!in) return 1;
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    Check(j.is_object(), "report is a JSON object");
    if (!j.is_object()) return 1;
    Check(j.value("frames", -1LL) == frames, "frames == " + std::to_string(frames));
    Check(j.contains("gameSeconds") && std::abs(j["gameSeconds"].get<double>() - frames / 30.0) < 1e-6,
          "gameSeconds == frames / 30");
    Check(j.contains("wallSeconds") && j["wallSeconds"].is_number() && j["wallSeconds"].get<double>() >= 0,
          "wallSeconds present");
    bool percentiles = j.contains("frameTimeMs") && j["frameTimeMs"].is_object();
    for (const char* k : {"p50", "p95", "p99", "max"})
        percentiles = percentiles && j["frameTimeMs"].contains(k) && j["frameTimeMs"][k].is_number();
    Check(percentiles, "frameTimeMs has p50, p95, p99, max");
    if (percentiles) {
        const auto& p = j["frameTimeMs"];
        Check(p["p50"] <= p["p95"] && p["p95"] <= p["p99"] && p["p99"] <= p["max"], "percentiles are ordered");
    }
    return failures ? 1 : 0;
}

}  // namespace

nlohmann::json ReadJson(const char* file) {
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    Check(!j.is_discarded(), std::string("readable report ") + file);
    return j;
}

// One result per stage A..B, in order; each is handed to `each` for its own checks.
template <class F>
void ForEachStage(const nlohmann::json& report, int from, int to, F each) {
    const nlohmann::json& stages = report["stages"];
    Check(stages.is_array() && stages.size() == static_cast<size_t>(to - from + 1),
          "one result per stage: " + stages.dump());
    for (size_t i = 0; stages.is_array() && i < stages.size(); ++i) {
        const nlohmann::json& s = stages[i];
        Check(s.value("stage", 0) == from + static_cast<int>(i), "stage order: " + s.dump());
        each(s);
    }
}

int CheckStages(const char* first, const char* second, int from, int to) {
    const nlohmann::json a = ReadJson(first), b = ReadJson(second);
    if (a.is_discarded() || b.is_discarded()) return 1;
    ForEachStage(a, from, to, [](const nlohmann::json& s) {
        Check(s.value("result", std::string()) == "WIN", "stage won: " + s.dump());
    });
    Check(a["stages"] == b["stages"] && a["frames"] == b["frames"], "the same run twice gives the same outcome");
    // Each stage's mesh draws per frame, counted headless: some in the view and into the shadow
    // map, the means within the maxima, the same twice.
    const nlohmann::json& render = a["render"]["stages"];
    Check(render.is_array() && render.size() == a["stages"].size(), "one render entry per stage: " + render.dump());
    for (size_t i = 0; render.is_array() && i < render.size(); ++i) {
        const nlohmann::json& r = render[i];
        Check(r.value("stage", 0) == a["stages"][i].value("stage", -1) && r.value("frames", 0) > 0,
              "render entry for its stage: " + r.dump());
        for (const char* pass : {"viewDraws", "shadowDraws"}) {
            const double mean = r[pass].value("mean", 0.0);
            Check(mean > 0 && mean <= r[pass].value("max", 0), std::string(pass) + " mean within max: " + r.dump());
        }
    }
    Check(a["render"] == b["render"], "the same run twice draws the same");
    return failures == 0 ? 0 : 1;
}

// A bot that never shoots loses stages A..B one after the other, each to enemy fire within a
// stage's length, and finds the character standing at the start of every one (after the
// first, that is after a loss).
int CheckLostRuns(const char* file, int from, int to) {
    const nlohmann::json a = ReadJson(file);
    if (a.is_discarded()) return 1;
    ForEachStage(a, from, to, [](const nlohmann::json& s) {
        Check(s.value("result", std::string()) == "LOSE", "lost without a shot: " + s.dump());
        Check(s.value("taps", -1) == 0, "no shot: " + s.dump());
        Check(s.value("startStanding", false), "standing at the start: " + s.dump());
        Check(s.value("gameSeconds", 1e9) < 120, "lost within the stage's length: " + s.dump());
        Check(s.value("shotDown", false), "lost to enemy fire: " + s.dump());
        // The shot came from where the character runs, not from an enemy it had passed.
        const nlohmann::json killer = s.value("killedBy", nlohmann::json());
        Check(killer.is_object() && killer.value("side", "") == "ahead" && killer.value("distance", -1.0) > 0,
              "shot down from ahead: " + s.dump());
    });
    Check(a["game"].value("level", 0) == to, "a loss saves no level: " + a["game"].dump());
    return failures == 0 ? 0 : 1;
}

// The default bot wins stages A..B, each within LO..HI seconds of game time, with an aim window
// at least every few real seconds and a first window that leaves time to aim.
int CheckWins(const char* file, int from, int to, double lo, double hi) {
    constexpr double LONGEST_QUIET_SECONDS = 5.0;
    constexpr double FIRST_AIM_SECONDS = 1.0;
    const nlohmann::json a = ReadJson(file);
    if (a.is_discarded()) return 1;
    ForEachStage(a, from, to, [&](const nlohmann::json& s) {
        Check(s.value("result", std::string()) == "WIN", "stage won: " + s.dump());
        const double t = s.value("gameSeconds", -1.0);
        Check(t >= lo && t <= hi, "game time within the stage's bounds: " + s.dump());
        Check(s.value("longestQuiet", 1e9) <= LONGEST_QUIET_SECONDS,
              "an aim window at least every 5 s of real time: " + s.dump());
        Check(s.value("firstAimOnTarget", 0.0) >= FIRST_AIM_SECONDS,
              "the first window leaves at least 1 s on target: " + s.dump());
    });
    return failures == 0 ? 0 : 1;
}

// A bot that misses every shot hits nothing and is shot down; two runs with the same seed and
// miss rate give the same stages.
int CheckMissed(const char* allMissed, const char* first, const char* second) {
    const nlohmann::json m = ReadJson(allMissed), a = ReadJson(first), b = ReadJson(second);
    if (m.is_discarded() || a.is_discarded() || b.is_discarded()) return 1;
    ForEachStage(m, 1, 1, [](const nlohmann::json& s) {
        Check(s.value("result", std::string()) == "LOSE" && s.value("shotDown", false), "shot down: " + s.dump());
        Check(s.value("shots", 0) > 0 && s.value("missed", -1) == s.value("shots", 0),
              "every shot missed: " + s.dump());
        Check(s.value("hits", -1) == 0 && s.value("kills", -1) == 0, "no hit: " + s.dump());
    });
    int missed = 0, wins = 0, losses = 0;
    for (const nlohmann::json& s : a.value("stages", nlohmann::json::array())) {
        missed += s.value("missed", 0);
        wins += s.value("result", std::string()) == "WIN";
        losses += s.value("result", std::string()) == "LOSE";
    }
    Check(missed > 0, "the seeded run missed some shots: " + a["stages"].dump());
    Check(wins > 0 && losses > 0, "the seeded run won some stages and lost others: " + a["stages"].dump());
    Check(a["stages"] == b["stages"], "the same seed and miss rate give the same stages");
    return failures == 0 ? 0 : 1;
}

// One field of every entry of the report's list `list`, in order, is exactly `expected`.
int CheckSequence(const char* file, const char* list, const char* field, const std::vector<std::string>& expected) {
    const nlohmann::json j = ReadJson(file);
    if (j.is_discarded()) return 1;
    std::vector<std::string> got;
    for (const nlohmann::json& e : j.value(list, nlohmann::json::array())) got.push_back(e.value(field, ""));
    std::string g, w;
    for (const std::string& s : got) g += s + " ";
    for (const std::string& s : expected) w += s + " ";
    Check(got == expected, std::string(list) + " " + g + "== " + w);
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "png" && argc == 5) return CheckPng(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "report" && argc == 4) return CheckReport(argv[2], std::atoll(argv[3]));
    if (mode == "stages" && argc == 6) return CheckStages(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (mode == "states" && argc >= 4)
        return CheckSequence(argv[2], "states", "state", std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "results" && argc >= 4)
        return CheckSequence(argv[2], "stages", "result", std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "wins" && argc == 7)
        return CheckWins(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), std::atof(argv[6]));
    if (mode == "missed" && argc == 5) return CheckMissed(argv[2], argv[3], argv[4]);
    if (mode == "lost" && argc == 5) return CheckLostRuns(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: %s png FILE WIDTH HEIGHT | report FILE FRAMES | stages FILE1 FILE2 A B | states FILE STATE... "
                 "| lost FILE A B | wins FILE A B LO HI | missed FILE FILE1 FILE2\n",
                 argv[0]);
    return 2;
}
