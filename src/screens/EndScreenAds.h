#pragma once
// What the win and lose screens ask of the services: the rewarded video, the interstitial,
// the named progression events, and the button feedback. Every call copes with a scene
// that has no advertising or analytics controller.
#include <functional>
#include <string>

enum class SFX;

namespace end_screen_ads {

// Whether a rewarded video is loaded; when not, a load is started.
bool RewardedVideoReady();
// Shows the rewarded video when one is loaded (exactly one of the two callbacks follows, on a
// later frame) and returns true; false when nothing could be shown (no callback will come,
// and a load has been started).
bool ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled);
// The interstitial request and its two events ("Interstitial Show", sent either way).
void Interstitial(bool isWin);
// A named event with a numeric value on the progression service.
void DesignEvent(const std::string& name, int value);
// 50 ms of vibration and the button sound.
void Feedback(SFX sfx);

}  // namespace end_screen_ads
