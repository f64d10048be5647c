#pragma once
// The game's part of the --report file: the final screen state, the saved level and gems.
void AddGameReportSection();
