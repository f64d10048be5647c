#pragma once
// The player's save record: all progress and settings, stored as JSON text under the
// preferences key "data". Members are written in declaration order.
#include <limits>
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
    // Writes the record under "data" and asks the store to write to storage at once, off the
    // calling thread.
    void Save() const;
    // The stored record, or the defaults when nothing is stored. Text that is not a JSON object,
    // or a stored value that is not text, is copied to BACKUP_KEY, logged as an error, and the
    // defaults are returned. In an object, members it lacks keep their defaults, and so do
    // members of the wrong type (logged, the text copied to BACKUP_KEY); the rest is kept.
    static UserData Load();
    // The record read from stored text and repaired. `problem` is set (and the text should be
    // kept aside) when the text is not a whole record; "" when it is.
    static UserData FromStoredText(const std::string& text, std::string& problem);
    // Puts stored values that would lock the player out back in range: a level (or newest
    // level) below 1 becomes 1, cash is never negative, and an equipped outfit or weapon is
    // owned (added to collectedSkin). Returns true when something changed (the caller logs and
    // the next save repairs the record).
    bool Repair();
    // Sets an unknown equipped outfit or weapon back to its default and drops owned ids that
    // name nothing; the defaults are always owned. `outfits` and `weapons` are the catalogue's
    // ids by slot; with an empty catalogue nothing is judged. Returns true when something changed.
    bool RepairIds(const std::vector<std::string>& outfits, const std::vector<std::string>& weapons);

    // Stored cash stays in [0, MAX_CASH] and the level at or above 1, whatever is added.
    static constexpr int MAX_CASH = std::numeric_limits<int>::max();
    static int ClampCash(long long value);
    static int ClampLevel(long long value);

    bool operator==(const UserData&) const = default;
};

// a + b without wrapping: the result stops at the int limits.
int SaturatingAdd(int a, int b);
