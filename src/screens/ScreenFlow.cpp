/*
 * Gives the screens one access point to progress and shared flags. Reads and writes go straight to
 * the record and flags on GameState, so no second copy can drift, and each progress setter calls
 * Save before it returns. The owner registers the flow through Announce and screens find it
 * through Current, both using one static slot tied to the running engine. Analytics events go into
 * a local log first and are then forwarded if an SDK controller exists.
 */
#include "screens/ScreenFlow.h"

#include <cstdint>
#include <utility>

#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Component.h"
#include "platform/sdk/Analytics.h"
#include "services/SDKController.h"

using namespace platform;

namespace {
// One flow per engine, held beside a handle on its owner so that it reads empty once the owner
// is destroyed or a new engine starts.
struct Slot {
    uint64_t engineId = 0;
    Ref<Component> owner;
    ScreenFlow* flow = nullptr;
};

Slot& CurrentSlot() {
    static Slot slot;
    const uint64_t id = Engine::Current() ? Engine::Current()->Id() : 0;
    // Id 0 stands for no engine. A flow announced under engine 1 is dropped by the first look-up
    // under engine 2, so its old pointer is not handed out.
    if (slot.engineId != id) slot = Slot{id, {}, nullptr};
    return slot;
}
}  // namespace

ScreenFlow* ScreenFlow::Current() {
    Slot& s = CurrentSlot();
    // flow is a raw pointer that cannot notice destruction, so the owner's handle decides whether
    // it may be used.
    return s.owner ? s.flow : nullptr;
}

// There is one slot, so a later call replaces the earlier flow, and a null owner withdraws it.
void ScreenFlow::Announce(Component* owner, ScreenFlow* flow) {
    Slot& s = CurrentSlot();
    s.owner = Ref<Component>(owner);
    s.flow = owner ? flow : nullptr;
}

UserData& ScreenFlow::Data() const { return GameState::Instance()->userData; }
bool ScreenFlow::IsGameplay() const { return GameState::Instance()->isGameplay; }
void ScreenFlow::SetIsGameplay(bool v) { GameState::Instance()->isGameplay = v; }
bool ScreenFlow::IsPaused() const { return GameState::Instance()->isPaused; }
void ScreenFlow::SetIsPaused(bool v) { GameState::Instance()->isPaused = v; }
bool ScreenFlow::CantPause() const { return GameState::Instance()->cantPause; }
SKIN ScreenFlow::UseSkin() const { return GameState::Instance()->useSkin; }
void ScreenFlow::SetUseSkin(SKIN value) { GameState::Instance()->useSkin = value; }

void ScreenFlow::SetLevel(int value) {
    UserData& data = Data();
    data.level = UserData::ClampLevel(value);
    if (data.level >= latestLevel) data.latestLevel = data.level;
    data.Save();
}

// The clamp sees an int that is already computed, so callers adding to the balance must keep the
// sum from overflowing first, as the payout does with SaturatingAdd.
void ScreenFlow::SetCash(int value) {
    Data().cash = UserData::ClampCash(value);
    Data().Save();
}

void ScreenFlow::SetCollectedSkin(std::vector<std::string> value) {
    Data().collectedSkin = std::move(value);
    Data().Save();
}

void ScreenFlow::SetEquippedOutfit(const std::string& value) {
    Data().equippedOutfit = value;
    Data().Save();
}

void ScreenFlow::SetEquippedWeapon(const std::string& value) {
    Data().equippedWeapon = value;
    Data().Save();
}

void ScreenFlow::SendAnalytic(const std::string& name, const std::string& parameter, int value) {
    // Recorded before the SDK check, so the log also holds events that could not be sent.
    analytics.push_back({name, parameter, value});
    SDKController* sdk = SDKController::Instance();
    if (!sdk) return;
    // Progression events go to the progression service; the rest are plain events.
    static const std::pair<const char*, ProgressionStatus> progression[] = {
        {"Progression:start", ProgressionStatus::Start},
        {"Progression:complete", ProgressionStatus::Complete},
        {"Progression:fail", ProgressionStatus::Fail}};
    // Only an exact name matches. The return keeps a progression event from also going out as a
    // plain one; its parameter stays in the log but is not sent.
    for (const auto& [event, status] : progression)
        if (name == event) {
            // One progression named "Level", scored by the level number.
            sdk->SendProgressionEvent(status, "Level", value);
            return;
        }
    sdk->SendAnalytic(name, parameter, AnalyticsValue(value));
}

void ScreenFlow::SendAnalyticFlag(const std::string& name, const std::string& parameter, bool value) {
    analytics.push_back({name, parameter, value ? 1 : 0});
    if (SDKController* sdk = SDKController::Instance()) sdk->SendAnalytic(name, parameter, AnalyticsValue(value));
}

void ScreenFlow::RepairSavedIds() {
    // Ids the catalogue no longer names would leave the character without an outfit or a gun.
    std::vector<std::string> outfits, weapons;
    // Whatever is not an outfit is listed as a weapon, so a further SKIN kind would need its own
    // branch here.
    for (const auto& entry : Engine::Current()->GetResources().LoadAll<SkinSO>(ResourceManager::SKIN_PATH))
        (entry->skinProperty.SkinType() == SKIN::Outfit ? outfits : weapons).push_back(entry->skinProperty.Id());
    UserData& data = Data();
    // The message is built after the repair, so it names the ids now in the record, not the ones
    // that were replaced.
    if (data.RepairIds(outfits, weapons))
        Vantor::LogError("Save record names items the catalogue does not hold; repaired (outfit " +
                         data.equippedOutfit + ", weapon " + data.equippedWeapon + ")");
}
