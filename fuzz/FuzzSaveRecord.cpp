// The save record through the JSON record mapper: whatever the text, reading never crashes,
// and a record that read writes back into text that reads back to the same record.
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
    UserData record;
    std::string error;
    if (!platform::FromJsonOverwrite(text, record, &error)) return 0;
    const std::string written = record.ToJson();
    UserData again;
    FUZZ_CHECK(platform::FromJsonOverwrite(written, again, &error));
    FUZZ_CHECK(again == record);
    return 0;
}
