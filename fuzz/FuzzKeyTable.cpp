// The stage key table ("key;path|key;path|..."), given raw: every entry kept has a path, and
// a table rebuilt from what was kept reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/StageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    E_Environment env;
    env.ds.assign(reinterpret_cast<const char*>(data), size);
    env.FillDicts("fuzz");
    std::string rebuilt;
    for (const auto& [key, path] : env.dicts) {
        FUZZ_CHECK(path.find(';') == std::string::npos && path.find('|') == std::string::npos);
        rebuilt += std::to_string(key) + ";" + path + "|";
    }
    E_Environment again;
    again.ds = rebuilt;
    again.FillDicts("fuzz");
    FUZZ_CHECK(again.dicts.size() == env.dicts.size());
    for (const auto& [key, path] : env.dicts) {
        auto it = again.dicts.find(key);
        FUZZ_CHECK(it != again.dicts.end() && it->second == path);
    }
    return 0;
}
