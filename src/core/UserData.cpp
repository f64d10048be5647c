/*
 * Moves the player's record between memory and the preferences store, and keeps its values usable.
 * Load passes stored text to FromStoredText, which reads what it can and then runs Repair. When
 * something could not be read, Load puts the original under BACKUP_KEY before it returns, so a
 * later Save cannot destroy it. RepairIds is a separate step for the caller, as it needs the
 * catalogue's ids. Repairs change the record in memory only and are stored by the next Save. Load
 * and Save both need a current engine.
 */
#include "core/UserData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/log/Vantor.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/scene/JsonRecord.h"

void UserData::Fields(platform::FieldSink& f) {
    f("level", &UserData::level);
    f("cash", &UserData::cash);
    f("sound", &UserData::sound);
    f("vibrate", &UserData::vibrate);
    f("music", &UserData::music);
    f("equippedOutfit", &UserData::equippedOutfit);
    f("equippedWeapon", &UserData::equippedWeapon);
    f("collectedSkin", &UserData::collectedSkin);
    f("latestLevel", &UserData::latestLevel);
}

std::string UserData::ToJson() const { return platform::ToJson(*this); }

void UserData::Save() const {
    platform::Prefs& prefs = platform::Engine::Current()->GetPrefs();
    prefs.SetString(KEY, ToJson());
    // Written on the store's writer thread: a large store never stalls the frame, and the
    // newest record always reaches storage (the store flushes when it closes).
    prefs.SaveInBackground();
}

UserData UserData::Load() {
    platform::Prefs& prefs = platform::Engine::Current()->GetPrefs();
    UserData data;
    // A value the store holds but not as text (a number), or one it could not take at all (an
    // object, a list): kept aside rather than let the next save write over it.
    std::string unread;
    // The two cases exclude each other: a key that is present but not text, and a key the store
    // reports as absent, perhaps because it ignored the value. If both leave unread empty, the
    // normal read below goes on.
    if (prefs.HasKey(KEY) && !prefs.IsString(KEY))
        unread = prefs.ValueText(KEY);
    else if (!prefs.HasKey(KEY))
        unread = prefs.IgnoredValueText(KEY);
    if (!unread.empty()) {
        Vantor::LogError("Save record under \"data\" is not text; using defaults, value kept under \"" +
                         std::string(BACKUP_KEY) + "\"");
        prefs.SetString(BACKUP_KEY, unread);
        prefs.Save();
        return data;
    }
    const std::string text = prefs.GetString(KEY, "");
    // An empty string counts as no record: defaults, with no error and no backup.
    if (text.empty()) return data;
    std::string problem;
    data = FromStoredText(text, problem);
    if (!problem.empty()) {
        Vantor::LogError("Save record under \"data\" " + problem + ", text kept under \"" + std::string(BACKUP_KEY) +
                         "\"");
        // The backup is the text as it was stored, not the repaired record. There is one backup
        // entry, so a newer problem replaces an older one.
        prefs.SetString(BACKUP_KEY, text);
        prefs.Save();
    }
    return data;
}

UserData UserData::FromStoredText(const std::string& text, std::string& problem) {
    problem.clear();
    UserData parsed;
    std::string error;
    // A false result covers both text that is not JSON and a good object with members of the wrong
    // type; the second parse below tells them apart.
    if (!platform::FromJsonOverwrite(text, parsed, &error)) {
        // Each member is read on its own: the ones of the right type are in `parsed` already.
        const size_t bom = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        // The parse starts after a leading UTF-8 byte order mark, if there is one. The last
        // argument turns exceptions off, so bad text gives a discarded value to test instead of a
        // throw.
        const nlohmann::json j =
            nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(bom), text.end(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            problem = "is unreadable (" + error + "); using defaults";
            // A fresh record is returned rather than parsed, so nothing half read gets out. Repair
            // is not needed, since the defaults already meet its rules.
            return UserData{};
        }
        // One id of the wrong type costs that id, not the whole owned list.
        if (auto it = j.find("collectedSkin");
            it != j.end() && it->is_array() && parsed.collectedSkin == UserData{}.collectedSkin) {
            // Reached only while parsed still holds the default list. A stored ["A001", 7,
            // "WG002"] becomes A001 and WG002.
            std::vector<std::string> owned;
            for (const nlohmann::json& id : *it)
                if (id.is_string()) owned.push_back(id.get<std::string>());
            // A list without a single text id leaves the default items owned.
            if (!owned.empty()) parsed.collectedSkin = std::move(owned);
        }
        problem = "has members of the " + error + "; they keep their defaults, the rest is kept";
    }
    // The fixes reach storage with the next save.
    const bool outOfRange = parsed.level < 1 || parsed.latestLevel < 1 || parsed.cash < 0;
    const std::vector<std::string> ownedBefore = parsed.collectedSkin;
    // A repair alone leaves problem empty, so Load makes no backup for it.
    if (parsed.Repair()) {
        if (outOfRange)
            Vantor::LogError("Save record under \"data\" held values out of range; repaired (level " +
                             std::to_string(parsed.level) + ", cash " + std::to_string(parsed.cash) + ")");
        if (parsed.collectedSkin != ownedBefore)
            Vantor::LogError("Save record under \"data\" equips items not owned; now owned (outfit " +
                             parsed.equippedOutfit + ", weapon " + parsed.equippedWeapon + ")");
    }
    return parsed;
}

bool UserData::Repair() {
    const UserData before = *this;
    if (level < 1) level = 1;
    if (latestLevel < 1) latestLevel = 1;
    if (cash < 0) cash = 0;
    // The list is searched again for each id, so one added for the outfit is seen when the weapon
    // is checked. With A001 and WG001 owned and WG002 equipped, WG002 is appended.
    for (const std::string* id : {&equippedOutfit, &equippedWeapon})
        if (std::find(collectedSkin.begin(), collectedSkin.end(), *id) == collectedSkin.end())
            collectedSkin.push_back(*id);
    return !(*this == before);
}

bool UserData::RepairIds(const std::vector<std::string>& outfits, const std::vector<std::string>& weapons) {
    if (outfits.empty() && weapons.empty()) return false;
    const UserData defaults;
    const UserData before = *this;
    auto known = [](const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // A default the catalogue no longer holds gives way to its first item of that kind.
    auto fallback = [&](const std::vector<std::string>& ids, const std::string& id) {
        // Both callers check that ids is not empty first, which front() relies on.
        return known(ids, id) ? id : ids.front();
    };
    if (!outfits.empty() && !known(outfits, equippedOutfit))
        equippedOutfit = fallback(outfits, defaults.equippedOutfit);
    if (!weapons.empty() && !known(weapons, equippedWeapon))
        equippedWeapon = fallback(weapons, defaults.equippedWeapon);
    // The owned list is rebuilt in its old order, without unknown ids and repeats: A001, X, A001,
    // WG001 becomes A001, WG001 when the catalogue lacks X.
    std::vector<std::string> owned;
    for (const std::string& id : collectedSkin) {
        const bool named = known(outfits, id) || known(weapons, id);
        if (named && std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    }
    // Defaults are added without asking the catalogue, so they stay owned even when it does not
    // list them.
    for (const std::string& id : defaults.collectedSkin)
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    // This has to follow the fallbacks above, so that the item finally equipped is the one made
    // owned.
    for (const std::string& id : {equippedOutfit, equippedWeapon})
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    collectedSkin = std::move(owned);
    return !(*this == before);
}

// The wide parameter lets a caller add first and clamp after: 2147483647 + 100, summed as long
// long, gives MAX_CASH, and -5 gives 0.
int UserData::ClampCash(long long value) { return static_cast<int>(std::clamp<long long>(value, 0, MAX_CASH)); }

int UserData::ClampLevel(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 1, std::numeric_limits<int>::max()));
}

int SaturatingAdd(int a, int b) {
    // Widening one operand makes the addition itself 64-bit, so 2147483647 + 1 is 2147483648 here
    // and is then clamped to 2147483647 instead of overflowing.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
