/*
 * Turns the argument list into AppOptions, or into one error text when the line is refused. The
 * loop builds a cursor for each argument and offers it to the readers in turn until one recognises
 * the name. They share the loop's index and the result through it, so a reader that consumes
 * further arguments moves the loop past them, and the first recorded fault ends it. Rules that
 * span two options are checked once the whole line has been read.
 */
#include "platform/app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// The whole string must be digits, since from_chars skips neither spaces nor a plus sign. "12x"
// stops early at the x, an empty string yields an error code, and so does a number too large for
// long long; all come back as nullopt.
std::optional<long long> ParseCount(const std::string& s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// stod throws on text without a number and on overflow, hence the catch. It also accepts "nan" and
// "inf", and NaN would pass both range comparisons, so isfinite has to be tested as well.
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

// Zero is refused and there is no upper bound, so a parsed limit can't be confused with the -1
// that means no limit.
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

// One argument being read: its name, a value joined with '=', and the way on to the next.
struct ArgCursor {
    const std::vector<std::string>& args;
    // A reference to the loop's own index: advancing it here makes the loop skip what was
    // consumed.
    size_t& i;
    ParsedCommandLine& out;
    std::string name;
    std::optional<std::string> joined;

    // Only the first fault is kept; reading stops at it.
    void Fail(std::string message) {
        if (out.error.empty()) out.error = std::move(message);
    }
    // False only when this flag came with a joined value, as in "--debug=1", because the loop
    // doesn't go on after an earlier fault.
    bool Flag() {
        if (joined) Fail(name + " takes no value");
        return out.Ok();
    }
    // A joined value wins and leaves the index alone. Otherwise the next argument is taken
    // whatever it looks like, so "--frames -5" hands "-5" to ParseCount, which refuses it. Call
    // this at most once per option: a second call would take another argument.
    std::optional<std::string> Value() {
        if (joined) return joined;
        if (i + 1 >= args.size()) {
            Fail(name + " needs a value");
            return std::nullopt;
        }
        return args[++i];
    }
};

// Returns false when the argument is not one of these options.
bool ReadFlagOption(ArgCursor& c, AppOptions& o) {
    const std::string& name = c.name;
    if (name == "--help" || name == "-h") {
        if (c.Flag()) o.help = true;
    } else if (name == "--headless") {
        if (c.Flag()) o.headless = true;
    } else if (name == "--virtual-clock") {
        if (c.Flag()) o.virtualClock = true;
    } else if (name == "--autoplay") {
        if (c.Flag()) o.autoplay = true;
    } else if (name == "--autoplay-never-tap") {
        if (c.Flag()) o.autoplayNeverTap = true;
    } else if (name == "--autoplay-shop") {
        if (c.Flag()) o.autoplayShop = true;
    } else if (name == "--debug") {
        if (c.Flag()) o.debug = true;
    } else if (name == "--check-stages") {
        if (c.Flag()) {
            // For "--check-stages a b --debug" this stores a and b and leaves the index on b, so
            // the loop goes on with --debug. Only a leading "--" ends the list; with no files
            // stageFiles stays empty, which selects the shipped ones.
            o.checkStages = true;
            // The files follow up to the next option.
            while (c.i + 1 < c.args.size() && c.args[c.i + 1].rfind("--", 0) != 0)
                o.stageFiles.emplace_back(c.args[++c.i]);
        }
    } else {
        return false;
    }
    return true;
}

// "3-7" gives 3 and 7, and a lone "5" gives 5 for both ends. "-5" and "3-" leave one side empty,
// which ParseCount refuses.
void ReadStageRange(ArgCursor& c, AppOptions& o, const std::string& v) {
    const size_t dash = v.find('-');
    std::optional<long long> a, b;
    if (dash != std::string::npos) {
        a = ParseCount(v.substr(0, dash));
        b = ParseCount(v.substr(dash + 1));
    } else {
        a = b = ParseCount(v);
    }
    // The upper bound keeps both casts to int in range. The lower bound matters too: stageFirst 0
    // means that no range was given.
    if (!a || !b || *a < 1 || *b < *a || *b > 1000000)
        c.Fail("--stages expects A-B with 1 <= A <= B, got \"" + v + "\"");
    else {
        o.stageFirst = static_cast<int>(*a);
        o.stageLast = static_cast<int>(*b);
    }
}

// Returns false when the argument is not one of these options.
bool ReadNumberOption(ArgCursor& c, AppOptions& o) {
    const std::string& name = c.name;
    // The name is tested before Value(), which may advance the index or record a fault; an option
    // of another reader must leave the cursor untouched.
    if (name != "--bot-reaction" && name != "--bot-miss" && name != "--frames" && name != "--seed" &&
        name != "--seconds" && name != "--stages")
        return false;
    const std::optional<std::string> v = c.Value();
    // The option was recognised, so the answer is true although its value is missing; Value() has
    // already recorded the fault.
    if (!v) return true;
    if (name == "--bot-reaction") {
        // Whole milliseconds are stored as seconds: 250 becomes 0.25.
        if (auto n = ParseCount(*v); n && *n <= 10000)
            o.botReactionSeconds = static_cast<double>(*n) / 1000.0;
        else
            c.Fail("--bot-reaction expects milliseconds from 0 to 10000, got \"" + *v + "\"");
    } else if (name == "--bot-miss") {
        if (auto p = ParseFraction(*v))
            o.botMiss = *p;
        else
            c.Fail("--bot-miss expects a probability from 0 to 1, got \"" + *v + "\"");
    } else if (name == "--frames") {
        if (auto n = ParseCount(*v))
            o.frames = *n;
        else
            c.Fail("--frames expects a whole number >= 0, got \"" + *v + "\"");
    } else if (name == "--seed") {
        // ParseCount works in signed long long, so the upper half of the unsigned range is
        // refused. seedGiven is what tells an explicit seed 0 from no seed at all.
        if (auto n = ParseCount(*v)) {
            o.seed = static_cast<unsigned long long>(*n);
            o.seedGiven = true;
        } else {
            c.Fail("--seed expects a whole number >= 0, got \"" + *v + "\"");
        }
    } else if (name == "--seconds") {
        if (auto s = ParseSeconds(*v))
            o.seconds = *s;
        else
            c.Fail("--seconds expects a number of seconds > 0, got \"" + *v + "\"");
    } else {
        ReadStageRange(c, o, *v);
    }
    return true;
}

// Returns false when the argument is not one of these options.
bool ReadPathOption(ArgCursor& c, AppOptions& o) {
    const std::string& name = c.name;
    // Options that differ only in their target field share one path below; a new one needs just
    // another row here. When an option is repeated, the last value stays.
    std::filesystem::path* p = name == "--data-dir"     ? &o.dataDir
                               : name == "--assets"     ? &o.assets
                               : name == "--report"     ? &o.report
                               : name == "--input"      ? &o.input
                               : name == "--screenshot" ? &o.screenshot
                                                        : nullptr;
    if (!p) return false;
    if (auto v = c.Value()) {
        // An empty path in AppOptions stands for "not given", so "--report=" is refused instead of
        // being silently ignored.
        if (v->empty())
            c.Fail(name + " needs a non-empty path");
        else
            *p = *v;
    }
    return true;
}

void ReadSceneOverride(ArgCursor& c, AppOptions& o) {
    if (auto v = c.Value()) {
        std::string error;
        if (auto ov = ParseSceneOverride(*v, error))
            o.overrides.push_back(std::move(*ov));
        else
            c.Fail(error);
    }
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine out;
    AppOptions& o = out.options;
    for (size_t i = 0; i < args.size() && out.Ok(); ++i) {
        ArgCursor c{args, i, out, args[i], std::nullopt};
        if (c.name.rfind("--", 0) == 0) {
            // The split is at the first '=', so "--set=Type.field=3" yields the name "--set" and
            // the value "Type.field=3". Single-dash arguments aren't split: "-h=1" stays whole and
            // ends up as unknown.
            if (size_t eq = c.name.find('='); eq != std::string::npos) {
                c.joined = c.name.substr(eq + 1);
                c.name = c.name.substr(0, eq);
            }
        }
        // The chain stops at the first reader that returns true, even one that recorded a fault.
        // The message below quotes the raw argument, including any joined value.
        if (c.name == "--set")
            ReadSceneOverride(c, o);
        else if (!ReadFlagOption(c, o) && !ReadNumberOption(c, o) && !ReadPathOption(c, o))
            c.Fail("unknown argument \"" + args[i] + "\"");
    }
    // Checked after the loop so that the order of options doesn't matter: "--stages 1-3
    // --autoplay" is as good as the reverse.
    if (out.Ok() && o.stageFirst && !o.autoplay) out.error = "--stages works only with --autoplay";
    if (out.Ok() && o.autoplayShop && !o.autoplay) out.error = "--autoplay-shop works only with --autoplay";
    o.noArguments = args.empty();
    return out;
}

// Defaults and ranges are written out by hand here, such as 200 ms for the 0.2 in AppOptions, so a
// change there or in the readers has to be repeated in this text.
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
