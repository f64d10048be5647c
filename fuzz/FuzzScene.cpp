// The start scene: any text as the scene file, instantiated with every component type of the
// game registered, and run for a few frames of start-up. Links the user would follow are
// caught (nothing is opened). Each input gets a fresh engine, so no state carries over.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/RegisterComponents.h"
#include "platform/app/App.h"
#include "platform/device/UrlOpener.h"
#include "platform/loop/Engine.h"

using namespace platform;

namespace {

struct Folder {
    fuzz::ScratchFolder scratch{"scene"};
    const std::filesystem::path& root = scratch.root;
    Folder() {
        fuzz::QuietLog();
        RegisterAllComponents();
        UrlOpener::SetHandler([](const std::string&) {});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    const std::filesystem::path scene = folder.root / "Start.json";
    {
        std::ofstream out(scene, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code ec;
    std::filesystem::remove_all(folder.root / "data", ec);
    EngineConfig cfg;
    cfg.assetRoot = SLOWFIRE_SOURCE_ASSETS;
    cfg.dataDir = folder.root / "data";
    Engine engine(cfg);
    if (!App::LoadStartScene(engine, scene, {})) return 0;
    engine.RunFrames(12);
    return 0;
}
