#include "platform/app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform {

namespace {

std::optional<long long> ParseCount(const std::string& s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<double> ParseFraction(const std::string& s) {
    try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v) || v < 0 || v > 1) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> ParseSeconds(const std::string& s) {
    try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v) || v <= 0) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine out;
    AppOptions& o = out.options;
    auto fail = [&](std::string message) {
        if (out.error.empty()) out.error = std::move(message);
    };
    for (size_t i = 0; i < args.size() && out.Ok(); ++i) {
        std::string name = args[i];
        std::optional<std::string> joined;
        if (name.rfind("--", 0) == 0) {
            if (size_t eq = name.find('='); eq != std::string::npos) {
                joined = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        auto flag = [&]() {
            if (joined) fail(name + " takes no value");
            return out.Ok();
        };
        auto value = [&]() -> std::optional<std::string> {
            if (joined) return joined;
            if (i + 1 >= args.size()) {
                fail(name + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };

        if (name == "--help" || name == "-h") {
            if (flag()) o.help = true;
        } else if (name == "--headless") {
            if (flag()) o.headless = true;
        } else if (name == "--virtual-clock") {
            if (flag()) o.virtualClock = true;
        } else if (name == "--autoplay") {
            if (flag()) o.autoplay = true;
        } else if (name == "--autoplay-never-tap") {
            if (flag()) o.autoplayNeverTap = true;
        } else if (name == "--autoplay-shop") {
            if (flag()) o.autoplayShop = true;
        } else if (name == "--bot-reaction") {
            if (auto v = value()) {
                if (auto n = ParseCount(*v); n && *n <= 10000)
                    o.botReactionSeconds = static_cast<double>(*n) / 1000.0;
                else
                    fail("--bot-reaction expects milliseconds from 0 to 10000, got \"" + *v + "\"");
            }
        } else if (name == "--bot-miss") {
            if (auto v = value()) {
                if (auto p = ParseFraction(*v))
                    o.botMiss = *p;
                else
                    fail("--bot-miss expects a probability from 0 to 1, got \"" + *v + "\"");
            }
        } else if (name == "--debug") {
            if (flag()) o.debug = true;
        } else if (name == "--frames") {
            if (auto v = value()) {
                if (auto n = ParseCount(*v))
                    o.frames = *n;
                else
                    fail("--frames expects a whole number >= 0, got \"" + *v + "\"");
            }
        } else if (name == "--seed") {
            if (auto v = value()) {
                if (auto n = ParseCount(*v)) {
                    o.seed = static_cast<unsigned long long>(*n);
                    o.seedGiven = true;
                } else {
                    fail("--seed expects a whole number >= 0, got \"" + *v + "\"");
                }
            }
        } else if (name == "--seconds") {
            if (auto v = value()) {
                if (auto s = ParseSeconds(*v))
                    o.seconds = *s;
                else
                    fail("--seconds expects a number of seconds > 0, got \"" + *v + "\"");
            }
        } else if (name == "--stages") {
            if (auto v = value()) {
                const size_t dash = v->find('-');
                std::optional<long long> a, b;
                if (dash != std::string::npos) {
                    a = ParseCount(v->substr(0, dash));
                    b = ParseCount(v->substr(dash + 1));
                } else {
                    a = b = ParseCount(*v);
                }
                if (!a || !b || *a < 1 || *b < *a || *b > 1000000)
                    fail("--stages expects A-B with 1 <= A <= B, got \"" + *v + "\"");
                else {
                    o.stageFirst = static_cast<int>(*a);
                    o.stageLast = static_cast<int>(*b);
                }
            }
        } else if (name == "--data-dir" || name == "--assets" || name == "--report" || name == "--screenshot" ||
                   name == "--input") {
            if (auto v = value()) {
                if (v->empty()) {
                    fail(name + " needs a non-empty path");
                } else {
                    std::filesystem::path& p = name == "--data-dir" ? o.dataDir
                                               : name == "--assets" ? o.assets
                                               : name == "--report" ? o.report
                                               : name == "--input"  ? o.input
                                                                    : o.screenshot;
                    p = *v;
                }
            }
        } else if (name == "--check-stages") {
            if (flag()) {
                o.checkStages = true;
                // The files follow up to the next option.
                while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.stageFiles.emplace_back(args[++i]);
            }
        } else if (name == "--set") {
            if (auto v = value()) {
                std::string error;
                if (auto ov = ParseSceneOverride(*v, error))
                    o.overrides.push_back(std::move(*ov));
                else
                    fail(error);
            }
        } else {
            fail("unknown argument \"" + args[i] + "\"");
        }
    }
    if (out.Ok() && o.stageFirst && !o.autoplay) fail("--stages works only with --autoplay");
    if (out.Ok() && o.autoplayShop && !o.autoplay) fail("--autoplay-shop works only with --autoplay");
    o.noArguments = args.empty();
    return out;
}

std::string UsageText() {
    return "usage: slowfire [options]\n"
           "  (no options)              windowed game; without a display the bot plays\n"
           "                            stages 1-20 headless and exits (other options honoured;\n"
           "                            an --input run plays its script instead and needs\n"
           "                            --seconds or --frames)\n"
           "  --headless                no window, no audio device, virtual clock (1/30 s a frame)\n"
           "  --virtual-clock           a window on the headless run's clock: the same game as --headless\n"
           "  --autoplay                a bot plays the game; exit status 3 when a stage could\n"
           "                            not be built (ERROR)\n"
           "  --autoplay-never-tap      with --autoplay: the bot never shoots (every stage is lost)\n"
           "  --autoplay-shop           with --autoplay: after each win the bot buys and equips the\n"
           "                            cheapest item it can afford, through the shop's buttons\n"
           "  --bot-reaction MS         with --autoplay: the laser must lie on an enemy this long\n"
           "                            before the bot taps (default 200)\n"
           "  --bot-miss P              with --autoplay: each shot the bot fires goes off the\n"
           "                            enemy with probability P (0..1, default 0; drawn from --seed)\n"
           "  --stages A-B              with --autoplay: play stages A..B, then stop\n"
           "  --frames N                stop after N frames\n"
           "  --seconds S               stop after S seconds of game time; while game time stands\n"
           "                            still (the game in the background, time stopped) real\n"
           "                            time counts instead, so a run that ends paused still stops\n"
           "  --data-dir DIR            where the preferences store lives\n"
           "  --assets DIR              asset root (holds Resources/, StreamingAssets/, Scenes/)\n"
           "  --set Type.field=value    set a stored field on every Type in the start scene\n"
           "                            (value as JSON, else as a string); may repeat\n"
           "  --report FILE             write a JSON report of the run\n"
           "  --seed N                  seed of the random source (default: from the clock;\n"
           "                            the report prints it)\n"
           "  --screenshot FILE         save a PNG of the last frame (needs a window)\n"
           "  --input FILE              timed input, one JSON object a line, t in real seconds:\n"
           "                            {\"t\": 2.5, \"tap\": [0.5, 0.4]} (fractions from the top-left),\n"
           "                            {\"t\": 3, \"key\": \"back\"}, {\"t\": 9, \"pause\": true}\n"
           "  --check-stages [FILES]    check stage files and their templates (default: the\n"
           "                            shipped 1..20) and exit; 1 when any has a fault\n"
           "  --debug                   debug build flag on; information lines printed\n"
           "  --help                    this text\n";
}

}  // namespace platform
