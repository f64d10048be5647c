#pragma once
// The autoplay bot: plays as a person would, through the screen and the pointer. It presses
// the menu button once the stage stands, taps while an aim window is open and the laser lies
// on an enemy, records each stage's outcome, and quits after the last stage asked for.
#include <string>
#include <vector>

#include "platform/scene/Component.h"

struct StageResult {
    int stage = 0;
    std::string result;  // "WIN" or "LOSE"
    int kills = 0;
    int gems = 0;
    double gameSeconds = 0;
    int taps = 0;
};

class Autoplay : public platform::Component {
public:
    int stageFirst = 0;  // 0: start at the saved level
    int stageLast = 0;   // 0: one stage
    std::vector<StageResult> results;

    void Update() override;
    // The report's "stages" section of the running bot, if there is one.
    static std::vector<StageResult> ReportedResults();

private:
    bool LaserOnEnemy() const;
    void TapButton();
    bool started_ = false;
    int stage_ = 0;
    int taps_ = 0;
    double stageStart_ = 0;
    double lastTap_ = -1;
    int waitFrames_ = 0;
    int standingFrames_ = 0;
};
