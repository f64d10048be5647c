// The JSON record mapper on a list of app records shaped like the cross-promotion answer
// (strings, numbers, switches, a list): any text maps without a crash; a list that maps
// writes back into text that maps to the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

namespace {

struct AppRecord {
    std::string app_name;
    std::string package_name;
    std::string video_url;
    std::string store_url;
    int weight = 1;
    float ratio = 0;
    bool active = true;
    std::vector<std::string> platforms;
    static void Fields(platform::FieldSink& f) {
        f("app_name", &AppRecord::app_name);
        f("package_name", &AppRecord::package_name);
        f("video_url", &AppRecord::video_url);
        f("store_url", &AppRecord::store_url);
        f("weight", &AppRecord::weight);
        f("ratio", &AppRecord::ratio);
        f("active", &AppRecord::active);
        f("platforms", &AppRecord::platforms);
    }
    bool operator==(const AppRecord&) const = default;
};

// The records of a JSON array, each mapped by name; non-objects and wrong-typed members are
// skipped as the game skips them.
std::vector<AppRecord> MapList(const std::string& text) {
    std::vector<AppRecord> out;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return out;
    for (const nlohmann::json& item : j) {
        AppRecord r;
        if (platform::FromJsonOverwrite(item.dump(), r)) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::vector<AppRecord> records = MapList(std::string(reinterpret_cast<const char*>(data), size));
    std::string written = "[";
    for (size_t i = 0; i < records.size(); ++i) written += (i ? "," : "") + platform::ToJson(records[i]);
    written += "]";
    const std::vector<AppRecord> again = MapList(written);
    FUZZ_CHECK(again == records);
    return 0;
}
