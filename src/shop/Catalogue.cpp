/*
 * Filters the skins down to those the game can build and sell, then brings the save record's
 * equipment in line with that list. Saleable should run first, since RepairEquipped trusts its
 * result and loads no templates itself.
 */
#include "shop/Catalogue.h"

#include <algorithm>
#include <set>
#include <string>

#include "combat/Player.h"
#include "content/SkinSO.h"
#include "core/UserData.h"
#include "core/log/Vantor.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Template.h"

using namespace platform;

namespace catalogue {

// The chain stops at the first problem, so one reason is logged per entry and a template is loaded
// only once the cheaper checks have passed. `tpl` stays in scope for the last branch, which looks
// for the Player on an outfit's root.
std::vector<std::shared_ptr<SkinSO>> Saleable(const std::vector<std::shared_ptr<SkinSO>>& skin, bool log) {
    std::vector<std::shared_ptr<SkinSO>> out;
    std::set<std::string> seen;
    for (const std::shared_ptr<SkinSO>& so : skin) {
        if (!so) continue;
        const SkinProperty& p = so->skinProperty;
        const std::string folder = p.SkinType() == SKIN::Outfit ? "Prefabs/Player/" : "Prefabs/Weapons/";
        std::string problem;
        if (p.Id().empty())
            problem = "has no id";
        else if (p.Price() < 0)
            problem = "has a negative price (" + std::to_string(p.Price()) + ")";
        else if (seen.count(p.Id()))
            problem = "repeats an id already in the catalogue";
        else if (auto tpl = Engine::Current()->GetResources().Load<Template>(folder + p.Id()); !tpl || !tpl->Root())
            problem = "has no template " + folder + p.Id();
        else if (p.SkinType() == SKIN::Outfit && !tpl->Root()->GetComponent<Player>())
            problem = "has a template " + folder + p.Id() + " with no Player at its root";
        if (!problem.empty()) {
            if (log)
                Vantor::LogError("Catalogue entry " + (so->ResourcePath().empty() ? "(no asset)" : so->ResourcePath()) +
                                 " \"" + p.Id() + "\" " + problem + "; left out of the shop");
            continue;
        }
        // Only accepted entries claim their id. If "a" comes first with price -1 and again with
        // price 5, the first is left out and the second is kept.
        seen.insert(p.Id());
        out.push_back(so);
    }
    return out;
}

namespace {
// An id counts only in its own slot: a weapon's id in the outfit slot is treated as missing.
bool InSlot(const std::vector<std::shared_ptr<SkinSO>>& saleable, const std::string& id, bool outfit) {
    return std::any_of(saleable.begin(), saleable.end(), [&](const std::shared_ptr<SkinSO>& so) {
        return so->skinProperty.Id() == id && (so->skinProperty.SkinType() == SKIN::Outfit) == outfit;
    });
}

// `fallback` is a copy because it may be replaced by the first saleable item of the slot. If the
// slot has none, the default is used as it is. The item is added to the owned list only when
// absent, so no duplicate arises.
bool Repair(std::string& equipped, std::string fallback, const char* slot, UserData& record,
            const std::vector<std::shared_ptr<SkinSO>>& saleable, bool outfit) {
    if (InSlot(saleable, equipped, outfit)) return false;
    // A default the catalogue cannot build gives way to the first item of the slot it can.
    if (!InSlot(saleable, fallback, outfit))
        for (const std::shared_ptr<SkinSO>& so : saleable)
            if ((so->skinProperty.SkinType() == SKIN::Outfit) == outfit) {
                fallback = so->skinProperty.Id();
                break;
            }
    Vantor::LogWarning(std::string("Save record: the equipped ") + slot + " \"" + equipped +
                       "\" is not in the catalogue; using \"" + fallback + "\"");
    equipped = fallback;
    auto& owned = record.collectedSkin;
    if (std::find(owned.begin(), owned.end(), fallback) == owned.end()) owned.push_back(fallback);
    return true;
}
}  // namespace

bool RepairEquipped(UserData& record, const std::vector<std::shared_ptr<SkinSO>>& saleable) {
    const UserData defaults;
    // Both results are computed before they are combined; a direct || would skip the weapon
    // whenever the outfit was repaired.
    const bool outfit = Repair(record.equippedOutfit, defaults.equippedOutfit, "outfit", record, saleable, true);
    const bool weapon = Repair(record.equippedWeapon, defaults.equippedWeapon, "weapon", record, saleable, false);
    return outfit || weapon;
}

}  // namespace catalogue
