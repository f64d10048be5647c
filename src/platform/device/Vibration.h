#pragma once
// Device vibration. On the desktop a game controller's rumble stands in for the phone's
// motor when the app allows device use and a controller is attached; in the browser it is the
// phone's own (navigator.vibrate, where the browser has it). Every request is also
// kept in a record of the current engine, which headless runs and tests read.
#include <vector>

namespace platform {

class Vibration {
public:
    // Vibrates for `milliseconds` (> 0; anything else is refused with a warning).
    static void Vibrate(int milliseconds);
    // true: rumble a game controller when one is attached (the windowed app); false: record
    // only (the default).
    static void UseDevice(bool on);

    // The lengths asked for, in order, since the engine started or the last ClearRecord.
    static const std::vector<int>& Recorded();
    static void ClearRecord();
};

}  // namespace platform
