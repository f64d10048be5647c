// Preferences store: any bytes as the store's file. Loading never crashes; what loaded saves
// (through the writer thread too) as text that loads back and saves to the same text; and the
// save record read from it is always one a player can play with.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/UserData.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"

using namespace platform;

namespace {

struct Folder {
    fuzz::ScratchFolder scratch{"prefs", "data"};
    const std::filesystem::path& root = scratch.root;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text a store would write, captured instead of stored (no fsync per input).
std::string Saved(Prefs& prefs, bool background) {
    std::string captured;
    prefs.SetWriter([&](const std::filesystem::path&, const std::string& text) {
        captured = text;
        return true;
    });
    if (background) {
        prefs.SaveInBackground();
        FUZZ_CHECK(prefs.Flush());
    } else {
        FUZZ_CHECK(prefs.Save());
    }
    prefs.SetWriter({});
    return captured;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    static Folder folder;
    const std::filesystem::path file = folder.root / "data" / "prefs.json";
    const std::filesystem::path aside = folder.root / "data" / "prefs.json.corrupt";
    WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));

    std::string first;
    {
        EngineConfig cfg;
        cfg.assetRoot = folder.root;
        cfg.dataDir = folder.root / "data";
        Engine engine(cfg);
        // The record read from whatever the store holds never locks the player out.
        const UserData record = UserData::Load();
        FUZZ_CHECK(record.level >= 1 && record.latestLevel >= 1);
        FUZZ_CHECK(record.cash >= 0 && record.cash <= UserData::MAX_CASH);
        first = Saved(engine.GetPrefs(), false);
        FUZZ_CHECK(Saved(engine.GetPrefs(), true) == first);
    }
    std::error_code ec;
    std::filesystem::remove(aside, ec);  // the input itself may have been kept aside
    WriteFile(file, first);
    Prefs again(file);
    FUZZ_CHECK(!std::filesystem::exists(aside));
    FUZZ_CHECK(Saved(again, false) == first);
    return 0;
}
