#include "content/VibrateController.h"

#include "platform/device/Vibration.h"
#include "screens/UIManager.h"

static bool VibrationAllowed() { return UIManager::Instance && UIManager::Instance->userData.vibrate; }

void VibrateController::Vib(int ms) {
    if (VibrationAllowed()) DoVibrate(ms);
}

void VibrateController::DoVibrate(int64_t ms) {
    if (VibrationAllowed()) platform::Vibration::Vibrate(static_cast<int>(ms));
}
