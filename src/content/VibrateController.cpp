/*
 * Sends a vibration length in milliseconds to the device only while the player's record allows it;
 * without a GameState the request is dropped.
 */
#include "content/VibrateController.h"

#include "core/GameState.h"
#include "platform/device/Vibration.h"

static bool VibrationAllowed() {
    GameState* gs = GameState::Instance();
    return gs && gs->userData.vibrate;
}

void VibrateController::Vib(int ms) {
    if (VibrationAllowed()) DoVibrate(ms);
}

void VibrateController::DoVibrate(int64_t ms) {
    if (VibrationAllowed()) platform::Vibration::Vibrate(static_cast<int>(ms));
}
