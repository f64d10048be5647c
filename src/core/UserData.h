#pragma once
// The player's save record: all progress and settings, stored as JSON text under the
// preferences key "data". Members are written in declaration order.
#include <string>
#include <vector>

namespace platform {
class FieldSink;
class Prefs;
}  // namespace platform

class UserData {
public:
    int level = 1;
    int cash = 20;
    bool sound = true;
    bool vibrate = true;
    bool music = true;
    std::string equippedOutfit = "A001";
    std::string equippedWeapon = "WG001";
    std::vector<std::string> collectedSkin = {"A001", "WG001"};
    int latestLevel = 1;

    static constexpr const char* KEY = "data";
    // Where unreadable text under "data" is kept, so the next save does not destroy it.
    static constexpr const char* BACKUP_KEY = "data.unreadable";

    static void Fields(platform::FieldSink& f);

    std::string ToJson() const;
    // Writes the record under "data" and asks the store to write to storage at once.
    void Save() const;
    // The stored record, or the defaults when nothing is stored. Text that is not a record
    // is copied to BACKUP_KEY, logged as an error, and the defaults are returned; members it
    // lacks keep their defaults.
    static UserData Load();
    // Puts stored values that would lock the player out back in range: a level (or newest
    // level) below 1 becomes 1, cash is never negative. Returns true
    // when something changed (the caller logs and the next save repairs the record).
    bool Repair();

    bool operator==(const UserData&) const = default;
};
