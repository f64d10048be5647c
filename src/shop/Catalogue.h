#pragma once
// The catalogue entries fit for sale, and the save record's equipment checked against them.
// An entry is left out (and logged with its asset) when it has no id, a negative price, an id
// already taken by an earlier entry, or no template to load ("Prefabs/Player/<id>" for an
// outfit, "Prefabs/Weapons/<id>" for a weapon).
#include <memory>
#include <vector>

class SkinSO;
class UserData;

namespace catalogue {

// The entries of `skin` fit for sale, in their order; the others are logged when `log` is set.
std::vector<std::shared_ptr<SkinSO>> Saleable(const std::vector<std::shared_ptr<SkinSO>>& skin, bool log);

// Puts the record's default outfit or weapon back where the equipped one is not a saleable
// entry of its slot, keeping the default owned. Changes the record in memory only, so the next
// save writes the repair. True when anything changed.
bool RepairEquipped(UserData& record, const std::vector<std::shared_ptr<SkinSO>>& saleable);

}  // namespace catalogue
