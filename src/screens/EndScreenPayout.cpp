/*
 * Turns a stage's earned gems into six timed flights and pays the balance as they land, not when
 * they start. GemJump splits the amount with GemCounter, resets the landing count and queues the
 * tweens; each finished flight calls Land, which reads the split and the count that GemJump left
 * in the struct. The struct must therefore outlive the flights and serve one payout at a time.
 */
#include "screens/EndScreenPayout.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "screens/ScreenFlow.h"
#include "screens/UICash.h"

using namespace platform;

namespace {
void RefreshCash(bool jump) {
    ScreenFlow* ui = ScreenFlow::Current();
    ::UICash* cash = ui ? ui->CashDisplay() : nullptr;
    if (!cash) return;
    cash->SetCashText();
    if (!jump) return;
    if (Animator* a = cash->anim.Get(); a && a->GetSceneObject().ActiveInHierarchy()) a->Play("Jump", -1, 0);
}
}  // namespace

// Below the threshold five landings pay 1 each: 12 gems give 5 + 7, and 3 gems give 5 - 2. With
// the default threshold 40 and instalment 8, 45 gems give 40 + 5. The sum is exact only while
// threshold is five times bigInstalment.
int EndScreenPayout::GemCounter(int tempCash) {
    if (tempCash < threshold) return tempCash - 5;
    isMore = true;
    return tempCash - threshold;
}

void EndScreenPayout::GemJump(const std::vector<Ref<Transform>>& getGem, const Ref<SceneObject>& gemHolder,
                              bool isReward) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    temp = GemCounter(ui->tempCash);
    index = 0;
    ::UICash* cash = ui->CashDisplay();
    Transform* target = cash ? cash->gem.Get() : nullptr;
    int flying = 0;
    for (const Ref<Transform>& g : getGem) flying += g ? 1 : 0;
    if (!target || flying != GEMS) {
        // Without six gems and a place to land, the balance still gets exactly the stage's gems.
        Vantor::LogError("End screen: " + std::to_string(flying) + " gem image(s) and " + (target ? "a" : "no") +
                         " cash icon; crediting " + std::to_string(ui->tempCash) + " at once");
        ui->SetCash(SaturatingAdd(ui->Cash(), ui->tempCash));
        RefreshCash(true);
        if (SceneObject* holder = gemHolder.Get()) holder->SetActive(false);
        return;
    }
    const Vec3 end = target->Position();
    Random& random = Engine::Current()->GetRandom();
    const Vec2 start = isReward ? rewardStart : plainStart;
    for (size_t i = 0; i < getGem.size(); ++i) {
        Transform* gem = getGem[i].Get();
        if (RectTransform* rect = gem->GetComponent<RectTransform>()) rect->SetAnchoredPosition(start);
        const int dx = random.Range(-80, 79);
        const int dy = random.Range(-120, 119);
        // The scatter ends at 0.2 s, before the flight's 0.3 s delay is over, so the two moves do
        // not pull on one gem together.
        Tweens::Move(gem, Vec3(static_cast<float>(dx), static_cast<float>(dy), 0), SCATTER_SECONDS).SetRelative();
        // Gem 0 lands at 1.3 s and gem 5 at 1.8 s. The callback copies gemHolder because the
        // caller's reference may be gone by then.
        Tweens::Move(gem, end, FLIGHT_SECONDS + FLIGHT_STEP_SECONDS * static_cast<float>(i))
            .SetDelay(FLIGHT_DELAY_SECONDS)
            .OnComplete([this, gemHolder] { Land(gemHolder); });
        if (refreshEachGem) RefreshCash(false);
    }
}

void EndScreenPayout::Land(const Ref<SceneObject>& gemHolder) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    RunState::Vibrate(50);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::GEM);
    // index counts landings, so the remainder goes out last, whichever gem brings it.
    if (index == GEMS - 1) {
        ui->SetCash(SaturatingAdd(ui->Cash(), temp));
        RefreshCash(true);
        if (SceneObject* holder = gemHolder.Get()) holder->SetActive(false);
    } else {
        ui->SetCash(SaturatingAdd(ui->Cash(), isMore ? bigInstalment : 1));
        RefreshCash(true);
    }
    index += 1;
    RefreshCash(false);
}
