#pragma once
// The payout both end screens play: six gem images jump out of the screen and fly to the
// cash display's gem icon, and each landing credits the balance (five instalments, then the
// remainder), so the balance grows by exactly the stage's gems. Plain state kept by the
// screen; the screen owns the gems and their parent.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Object.h"

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

struct EndScreenPayout {
    // Set by the screen.
    int threshold = 40;            // gems from which the first five landings carry `bigInstalment`
    int bigInstalment = 8;         // gems per landing at or above the threshold (1 below it)
    platform::Vec2 rewardStart{};  // anchored start of the gems after a rewarded video
    platform::Vec2 plainStart{};   // anchored start of a plain payout
    bool refreshEachGem = false;   // refresh the cash display as each gem leaves (lose screen)

    // One payout's state.
    bool isMore = false;  // the payout reached the threshold
    int index = 0;        // gems landed so far
    int temp = 0;         // the remainder the sixth landing credits (negative when under 5 gems)

    static constexpr int GEMS = 6;
    static constexpr float SCATTER_SECONDS = 0.2f;
    static constexpr float FLIGHT_DELAY_SECONDS = 0.3f;
    static constexpr float FLIGHT_SECONDS = 1.0f;  // of gem 0; each later gem takes 0.1 s longer
    static constexpr float FLIGHT_STEP_SECONDS = 0.1f;

    // The remainder for the sixth gem of a `tempCash` payout; sets isMore at the threshold.
    int GemCounter(int tempCash);
    // Starts the flights; `gemHolder` is hidden by the sixth landing. Without the cash display
    // the whole amount is credited at once (logged).
    void GemJump(const std::vector<platform::Ref<platform::Transform>>& getGem,
                 const platform::Ref<platform::SceneObject>& gemHolder, bool isReward);

private:
    void Land(const platform::Ref<platform::SceneObject>& gemHolder);
};
