// Stage files: the record read through the JSON record mapper, then its key table. A record
// that reads writes back into text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/StageFile.h"
#include "platform/scene/JsonRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<E_Environment> env = E_Environment::Parse(text, "fuzz");
    if (!env) return 0;
    env->FillDicts("fuzz");
    const std::string written = platform::ToJson(*env);
    std::unique_ptr<E_Environment> again = E_Environment::Parse(written, "fuzz (written back)");
    FUZZ_CHECK(again);
    FUZZ_CHECK(platform::ToJson(*again) == written);
    return 0;
}
