#include "core/UserData.h"

#include "core/log/Vantor.h"
#include "platform/scene/JsonRecord.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"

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
    prefs.Save();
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
