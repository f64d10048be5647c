#pragma once
// The command line of the game executable, parsed into options. Parsing never exits or
// prints; the caller reports `error` and shows UsageText().
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/SceneOverride.h"

namespace platform {

struct AppOptions {
    bool headless = false;
    bool virtualClock = false;  // --virtual-clock: a windowed run on the headless run's clock (1/30 s a frame)
    bool autoplay = false;
    bool autoplayNeverTap = false;  // --autoplay-never-tap: the bot presses the buttons but never shoots
    bool autoplayShop = false;  // --autoplay-shop: after each win the bot buys and equips the cheapest affordable item
    double botReactionSeconds = 0.2;    // --bot-reaction MS: how long the laser must lie on an enemy before a tap
    double botMiss = 0;                 // --bot-miss P: probability (0..1) that a shot of the bot goes off the enemy
    int stageFirst = 0, stageLast = 0;  // both 0 without --stages
    long long frames = -1;              // stop after this many frames; -1 = no limit
    double seconds = -1;                // stop after this much game time; -1 = no limit
    std::filesystem::path dataDir;      // empty = the user data folder
    std::filesystem::path assets;       // empty = the built-in asset root
    std::vector<SceneOverride> overrides;
    std::filesystem::path report;
    std::filesystem::path screenshot;
    std::filesystem::path input;  // timed input events (see InputScript.h); empty = none
    bool noArguments = false;     // the command line was empty
    bool debug = false;
    bool help = false;
    bool seedGiven = false;                         // false: the seed comes from the clock
    unsigned long long seed = 0;                    // seed of the engine's random source (--seed N)
    bool checkStages = false;                       // --check-stages: check stage files, no run
    std::vector<std::filesystem::path> stageFiles;  // its files; empty = the shipped ones
};

struct ParsedCommandLine {
    AppOptions options;
    std::string error;  // empty when the line is valid
    bool Ok() const { return error.empty(); }
};

// `args` excludes the program name. Values follow their option ("--frames 60") or are joined
// with '=' ("--frames=60").
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace platform
