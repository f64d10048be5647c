#include "core/UserData.h"

#include <algorithm>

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
    const std::string text = prefs.GetString(KEY, "");
    UserData data;
    if (prefs.HasKey(KEY) && !prefs.IsString(KEY)) {
        // A number where the record should be: keep it aside rather than let the next save
        // write over it.
        Vantor::LogError("Save record under \"data\" is not text; using defaults, value kept under \"" +
                         std::string(BACKUP_KEY) + "\"");
        prefs.SetString(BACKUP_KEY, prefs.ValueText(KEY));
        prefs.Save();
        return data;
    }
    if (text.empty()) return data;
    UserData parsed;
    std::string error;
    if (platform::FromJsonOverwrite(text, parsed, &error)) {
        // The fix reaches storage with the next save.
        if (parsed.Repair())
            Vantor::LogError("Save record under \"data\" held values out of range; repaired (level " +
                             std::to_string(parsed.level) + ", cash " + std::to_string(parsed.cash) + ")");
        return parsed;
    }
    Vantor::LogError("Save record under \"data\" is unreadable (" + error + "); using defaults, text kept under \"" +
                     std::string(BACKUP_KEY) + "\"");
    prefs.SetString(BACKUP_KEY, text);
    prefs.Save();
    return data;
}

bool UserData::Repair() {
    const UserData before = *this;
    if (level < 1) level = 1;
    if (latestLevel < 1) latestLevel = 1;
    if (cash < 0) cash = 0;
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
        return known(ids, id) ? id : ids.front();
    };
    if (!outfits.empty() && !known(outfits, equippedOutfit))
        equippedOutfit = fallback(outfits, defaults.equippedOutfit);
    if (!weapons.empty() && !known(weapons, equippedWeapon))
        equippedWeapon = fallback(weapons, defaults.equippedWeapon);
    std::vector<std::string> owned;
    for (const std::string& id : collectedSkin) {
        const bool named = known(outfits, id) || known(weapons, id);
        if (named && std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    }
    for (const std::string& id : defaults.collectedSkin)
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    for (const std::string& id : {equippedOutfit, equippedWeapon})
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
    collectedSkin = std::move(owned);
    return !(*this == before);
}

int UserData::ClampCash(long long value) { return static_cast<int>(std::clamp<long long>(value, 0, MAX_CASH)); }

int UserData::ClampLevel(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 1, std::numeric_limits<int>::max()));
}

int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
