/*
 * Drives the HUD of a stage: pausing, the magazine row with its count, the kill counter and the
 * checkpoint marks. ResetUIGameplay prepares a stage by sizing the row through UISpawnBullet and
 * giving the icons the look of the weapon kind in use. Each shot then goes through UIShootBullet,
 * which updates the count and the icon of the round fired. Icons and marks are kept in lists and
 * reused, so a slot's index stays the round or mark it stands for.
 */
#include "screens/UIGameplay.h"

#include <algorithm>
#include <string>

#include "combat/Player.h"
#include "combat/RunState.h"
#include "combat/Weapons.h"
#include "content/SoundManager.h"
#include "core/log/Vantor.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/ScreenFlow.h"
#include "screens/UIBullet.h"
#include "screens/UICash.h"
#include "screens/UICheckpoint.h"

using namespace platform;

namespace {
// A state asked for while the object is hidden is dropped, not kept for later, so callers must
// show the object first.
void PlayIfShown(Animator* a, const char* state) {
    if (a && a->GetSceneObject().ActiveInHierarchy()) a->Play(state, -1, 0);
}
// Returns null after logging when the template cannot be loaded; callers have to check the result.
SceneObject* CloneUnder(const char* path, Transform* parent) {
    std::shared_ptr<Template> tpl = Engine::Current()->GetResources().Load<Template>(path);
    if (!tpl) {
        Vantor::LogError(std::string("UIGameplay: no template ") + path);
        return nullptr;
    }
    return Engine::Current()->GetScene().Instantiate(tpl, parent);
}
}  // namespace

void UIGameplay::Fields(FieldSink& f) {
    f("anim", &UIGameplay::anim);
    f("bulletAnim", &UIGameplay::bulletAnim);
    f("pause", &UIGameplay::pause);
    f("bulletParent", &UIGameplay::bulletParent);
    f("checkpointParent", &UIGameplay::checkpointParent);
    f("bulletCount", &UIGameplay::bulletCount);
    f("killCount", &UIGameplay::killCount);
    f("ammoHolderCollector", &UIGameplay::ammoHolderCollector);
}

void UIGameplay::Init() {
    if (Button* b = pause.Get()) b->onClick.AddListener([this] { Pause(); });
}

void UIGameplay::Pause() {
    ScreenFlow* ui = ScreenFlow::Current();
    RunState* run = RunState::Instance();
    if (!ui || !run || !run->isPlaying) return;
    if (ui->OfferOpen()) return;
    ui->SetIsPaused(true);
    RunState::Vibrate(50);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    // The running time scale has to be saved before the next line sets it to 0, or the value to
    // return to would be lost.
    ui->saveTime = Time::TimeScale();
    Time::SetTimeScale(0);
    if (UICash* cash = ui->CashDisplay()) PlayIfShown(cash->anim.Get(), "Exit");
    ui->UITransition(anim.Get(), "Exit", &GetSceneObject(), UISTATE::PAUSE, ScreenFlow::TRANSITION_SECONDS);
    ui->SetLevelExit();
}

void UIGameplay::ResetUIGameplay() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    // The row is shown before it is filled, because the icons' animations play only on visible
    // objects and the round count is hidden along with the row.
    if (Transform* row = bulletParent.Get()) row->GetSceneObject().SetActive(true);
    std::shared_ptr<Texture> sprite;
    // A list shorter than three entries yields a null sprite instead of a read past its end.
    auto entry = [&](size_t i) { return i < ammoHolderCollector.size() ? ammoHolderCollector[i] : nullptr; };
    switch (ui->UseSkin()) {
        case SKIN::Melee: sprite = entry(2); break;
        case SKIN::Throwable: sprite = entry(1); break;
        case SKIN::Gun: sprite = entry(0); break;
        default: break;
    }
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    Weapons* set = p ? p->weapons.Get() : nullptr;
    // Without a player or weapon set the magazine counts as 0 rounds, which hides all the icons.
    UISpawnBullet(set ? set->MAX_AMMO : 0, true);
    // This runs after UISpawnBullet so that icons it has just created get the sprite too; hidden
    // ones get it as well, ready for a larger magazine.
    for (auto& icon : bulletHolder)
        if (UIBullet* b = icon.Get()) {
            if (Image* i = b->bulletFill.Get()) i->sprite = sprite;
            if (Image* i = b->bulletHolder.Get()) i->sprite = sprite;
        }
    if (Button* b = pause.Get()) b->GetSceneObject().SetActive(ui->Level() != 1);
}

// Hides all the icons, then shows or clones as many as the row needs. Going from 6 rounds to 20
// reuses slots 0 to 5 and clones 6 to 13, stopping at 14 icons; a later magazine of 3 shows slots
// 0 to 2 and leaves the rest hidden. With `reset` the row starts out spent and the count at 0.
void UIGameplay::UISpawnBullet(int bulletNeeded, bool reset) {
    const int count = static_cast<int>(bulletHolder.size());
    for (auto& icon : bulletHolder)
        if (UIBullet* b = icon.Get()) b->GetSceneObject().SetActive(false);
    // Set before ShowRounds, which clamps the rounds to this value; a negative size becomes 0.
    magazine_ = std::max(bulletNeeded, 0);
    ShowRounds(reset ? 0 : magazine_);
    const int icons = std::min(magazine_, MAX_ROW_ICONS);
    for (int i = 0; i < icons; ++i) {
        UIBullet* b = nullptr;
        if (i < count) {
            b = bulletHolder[i].Get();
            if (b) b->GetSceneObject().SetActive(true);
        } else {
            SceneObject* clone = CloneUnder(BULLET_PATH, bulletParent.Get());
            b = clone ? clone->GetComponent<UIBullet>() : nullptr;
            if (!b) {
                // A clone without the component would stay in the row as a stray object, so it is
                // destroyed. The loop ends here because the same template would fail again for the
                // next icon.
                if (clone) Destroy(clone);
                Vantor::LogError("UIGameplay: the magazine icon template has no UIBullet");
                return;
            }
            if (Image* fill = b->bulletFill.Get()) fill->GetSceneObject().SetActive(true);
            bulletHolder.emplace_back(b);
        }
        // An icon that no longer exists keeps its empty slot, so the icons after it still match
        // their rounds.
        if (!b) continue;
        PlayIfShown(b->bulletOutsideAnim.Get(), "Enter");
        if (reset) PlayIfShown(b->bulletFillAnim.Get(), "Shoot");
    }
}

void UIGameplay::ShowRounds(int rounds) {
    rounds_ = std::clamp(rounds, 0, magazine_);
    RefreshRoundCount();
}

void UIGameplay::RefreshRoundCount() {
    Text* label = bulletCount.Get();
    if (!label) return;
    const Transform* row = bulletParent.Get();
    // The row's own flag is read, not that of its parents, so the result does not depend on
    // whether the whole HUD is visible. Code that shows or hides the row has to call this method
    // afterwards.
    const bool shown = magazine_ > MAX_ROW_ICONS && (!row || row->GetSceneObject().ActiveSelf());
    label->GetSceneObject().SetActive(shown);
    if (shown) label->SetText("x" + std::to_string(rounds_));
}

void UIGameplay::ShowKills(int kills) {
    if (Text* label = killCount.Get()) label->SetText("KILLS " + std::to_string(kills));
}

void UIGameplay::UIShootBullet(int currBullet) {
    // The round fired is the highest one left: with 5 rounds before the shot, 4 remain and icon 4
    // is spent. A value of 0 or less changes nothing.
    if (currBullet - 1 < 0) return;
    ShowRounds(currBullet - 1);
    // Rounds past the row have no icon: firing with 18 left of 20 sets the count to "x17" and
    // stops here.
    if (currBullet - 1 >= static_cast<int>(bulletHolder.size())) return;
    if (UIBullet* b = bulletHolder[currBullet - 1].Get()) PlayIfShown(b->bulletFillAnim.Get(), "Shoot");
    // Two rounds before the shot leave one, which is round 0, so the first icon turns red.
    if (currBullet == 2)
        if (UIBullet* first = bulletHolder[0].Get()) PlayIfShown(first->bulletFillAnim.Get(), "Red");
}

void UIGameplay::SpawnBulletHolder() { PlayIfShown(bulletAnim.Get(), "EnterBulletHolder"); }
void UIGameplay::HideBulletHolder() { PlayIfShown(bulletAnim.Get(), "ExitBulletHolder"); }

// Reuses marks the way UISpawnBullet reuses icons, but with no upper limit on their number; a
// count of 0 or less just hides them all.
void UIGameplay::UISpawnCheckpoint(int checkpointNeeded) {
    const int count = static_cast<int>(checkpointHolder.size());
    for (auto& mark : checkpointHolder)
        if (UICheckpoint* c = mark.Get()) c->GetSceneObject().SetActive(false);
    for (int i = 0; i < checkpointNeeded; ++i) {
        UICheckpoint* c = nullptr;
        if (i < count) {
            c = checkpointHolder[i].Get();
            if (c) c->GetSceneObject().SetActive(true);
        } else {
            SceneObject* clone = CloneUnder(CHECKPOINT_PATH, checkpointParent.Get());
            c = clone ? clone->GetComponent<UICheckpoint>() : nullptr;
            if (!c) {
                if (clone) Destroy(clone);
                Vantor::LogError("UIGameplay: the checkpoint template has no UICheckpoint");
                return;
            }
            checkpointHolder.emplace_back(c);
        }
        if (c)
            if (Image* fill = c->checkpointFill.Get()) fill->GetSceneObject().SetActive(true);
    }
}

void UIGameplay::UICheckpointBullet(int currCheckpoint) {
    if (currCheckpoint < 0 || currCheckpoint >= static_cast<int>(checkpointHolder.size())) return;
    if (UICheckpoint* c = checkpointHolder[currCheckpoint].Get())
        if (Image* fill = c->checkpointFill.Get()) fill->GetSceneObject().SetActive(true);
}
