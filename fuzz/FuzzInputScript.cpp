// The --input script: any text is either refused with "WHERE:LINE: why" or gives events in
// time order with times and tap positions in range, and playing them through the engine's
// input path (taps, back key, pause and resume) never crashes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/app/InputScript.h"
#include "platform/loop/Engine.h"

using namespace platform;

namespace {

struct World {
    fuzz::ScratchFolder folder{"input", "Resources"};
    std::unique_ptr<Engine> engine;
    World() {
        fuzz::QuietLog();
        EngineConfig cfg;
        cfg.assetRoot = folder.root;
        cfg.dataDir = folder.root / "data";
        engine = std::make_unique<Engine>(cfg);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const InputScript script = InputScript::Parse(text, "fuzz");
    if (!script.Ok()) {
        FUZZ_CHECK(script.events.empty());
        FUZZ_CHECK(script.error.rfind("fuzz:", 0) == 0);
        return 0;
    }
    double previous = 0;
    for (const InputEvent& e : script.events) {
        FUZZ_CHECK(std::isfinite(e.t) && e.t >= previous);
        FUZZ_CHECK(e.line >= 1);
        if (e.kind == InputEvent::Kind::Tap) FUZZ_CHECK(e.at.x >= 0 && e.at.x <= 1 && e.at.y >= 0 && e.at.y <= 1);
        previous = e.t;
    }
    InputPlayer player(script.events);
    for (const InputEvent& e : script.events) {
        player.Apply(e.t, *world.engine);
        world.engine->RunFrames(1);
    }
    FUZZ_CHECK(player.Done());
    return 0;
}
