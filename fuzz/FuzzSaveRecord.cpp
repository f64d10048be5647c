// The save record read from stored text: whatever the text, reading never crashes, a repaired
// record is always playable with its equipped items owned, and a record that read writes back
// into text that reads back to the same record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/UserData.h"
#include "platform/scene/JsonRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem, error;
    const UserData record = UserData::FromStoredText(text, problem);
    // After the load-time repair the record never locks the player out.
    FUZZ_CHECK(record.level >= 1 && record.latestLevel >= 1);
    FUZZ_CHECK(record.cash >= 0 && record.cash <= UserData::MAX_CASH);
    auto owned = [&](const std::string& id) {
        return std::find(record.collectedSkin.begin(), record.collectedSkin.end(), id) != record.collectedSkin.end();
    };
    FUZZ_CHECK(owned(record.equippedOutfit) && owned(record.equippedWeapon));
    const std::string written = record.ToJson();
    UserData again;
    FUZZ_CHECK(platform::FromJsonOverwrite(written, again, &error));
    FUZZ_CHECK(again == record);
    return 0;
}
