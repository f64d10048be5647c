/*
 * Builds the stage list by appending numbered entries, so a second PreLoad would continue at 21
 * instead of starting over.
 */
#include "screens/StageOrganizer.h"

platform::Task StageOrganizer::PreLoad() {
    for (int i = 0; i < TOTAL_STAGE; ++i) {
        Level entry;
        entry.levelText = levelButton;
        entry.isUnlock = i == 0;
        ++levelButton;
        levelList.push_back(entry);
    }
    co_await platform::WaitForFixedUpdate();
}
