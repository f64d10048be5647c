// Template loader: JSON text to a stored object tree, a clone of it, and a few frames of it
// in the scene. The engine's own
// components are registered, plus a probe with a field of every kind the codec reads; a few
// fixed templates on disk (one including itself, two including each other) can be named by
// "template" or by the probe's template field.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/loop/Engine.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/render/RegisterRender.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RegisterUI.h"

using namespace platform;

namespace {

// Only Mode gets an EnumNames table below, so the codec meets one enum with names and one without.
enum class Mode { Off, On, Auto };
enum class Raw : uint8_t { A, B };

// A plain record, not a component: as the element type of Probe::steps it puts a reference and a
// list inside each entry of a list.
struct Step {
    Ref<SceneObject> target;
    int weight = 1;
    std::vector<float> curve;
    static void Fields(FieldSink& f) {
        f("target", &Step::target);
        f("weight", &Step::weight);
        f("curve", &Step::curve);
    }
};

// Each member is listed in Fields under its own name, so JSON key and member match; a new member
// stays out of the input's reach until it is listed there too.
struct Probe : Component {
    int i = 0;
    unsigned u = 0;
    int64_t i64 = 0;
    size_t count = 0;
    uint8_t byte = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    Vec2 v2{0.0f};
    Vec3 v3{0.0f};
    Vec4 v4{0.0f};
    Color color;
    Quat q{1, 0, 0, 0};
    Mode mode = Mode::Off;
    Raw raw = Raw::A;
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<Probe> probe;
    std::vector<Ref<SceneObject>> objects;
    std::vector<Step> steps;
    std::vector<std::vector<int>> grid;
    std::shared_ptr<Template> prefab;
    static void Fields(FieldSink& f) {
        f("i", &Probe::i);
        f("u", &Probe::u);
        f("i64", &Probe::i64);
        f("count", &Probe::count);
        f("byte", &Probe::byte);
        f("f", &Probe::f);
        f("d", &Probe::d);
        f("b", &Probe::b);
        f("s", &Probe::s);
        f("v2", &Probe::v2);
        f("v3", &Probe::v3);
        f("v4", &Probe::v4);
        f("color", &Probe::color);
        f("q", &Probe::q);
        f("mode", &Probe::mode);
        f("raw", &Probe::raw);
        f("object", &Probe::object);
        f("transform", &Probe::transform);
        f("probe", &Probe::probe);
        f("objects", &Probe::objects);
        f("steps", &Probe::steps);
        f("grid", &Probe::grid);
        f("prefab", &Probe::prefab);
    }
};

// Counts the object itself plus its whole subtree: a leaf gives 1, a root with two leaf children 1
// + 1 + 1 = 3. The recursion goes as deep as the tree.
int CountNodes(const SceneObject& o) {
    int n = 1;
    for (const auto& c : o.Children()) n += CountNodes(*c);
    return n;
}

struct World {
    // Declared before the engine, so it is destroyed after it: the folder stays on disk until the
    // engine has gone.
    fuzz::ScratchFolder folder{"template", "Resources/Fuzz"};
    std::unique_ptr<Engine> engine;

    World() {
        fuzz::QuietLog();
        RegisterPhysicsComponents();
        RegisterAnimationComponents();
        RegisterAudioComponents();
        RegisterRenderComponents();
        RegisterUIComponents();
        ComponentRegistry::Register<Probe>("Probe");
        const std::filesystem::path& root = folder.root;
        std::filesystem::create_directories(root / "data");
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the engine is made.
        auto write = [&](const char* name, const char* text) { std::ofstream(root / "Resources/Fuzz" / name) << text; };
        write("Leaf.json", R"({"name": "Leaf", "components": [{"type": "Probe", "i": 3, "object": ""}]})");
        write("Self.json", R"({"name": "Self", "children": [{"template": "Fuzz/Self"}, {"template": "Fuzz/Leaf"}]})");
        // The loop between A and B takes both routes: A names B as a child template, B names A
        // through its probe's prefab field.
        write("A.json", R"({"name": "A", "children": [{"template": "Fuzz/B"}]})");
        write("B.json", R"({"name": "B", "components": [{"type": "Probe", "prefab": "Fuzz/A"}]})");
        EngineConfig cfg;
        cfg.assetRoot = root;
        cfg.dataDir = root / "data";
        engine = std::make_unique<Engine>(cfg);
    }
};

}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses the template. The names follow the enumerators' values: Mode::Auto is 2 and
// names[2] is "Auto".
template <>
struct platform::EnumNames<Mode> {
    static constexpr std::array<const char*, 3> names{"Off", "On", "Auto"};
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and shared by all later ones, so each input has to take its object
    // out of the scene again.
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<Template> t = Template::FromJson(text, "fuzz");
    if (!t) return 0;
    FUZZ_CHECK(t->Root() != nullptr);
    std::unique_ptr<SceneObject> copy = Scene::CloneDetached(*t->Root());
    // Compares the number of nodes only: a child lost or doubled by cloning shows up here, a
    // changed field value does not.
    FUZZ_CHECK(copy && CountNodes(*copy) == CountNodes(*t->Root()));
    // Live in the scene for a few frames, so the components' hooks run on what was read.
    Scene& scene = world.engine->GetScene();
    SceneObject* live = scene.Instantiate(*t);
    FUZZ_CHECK(live != nullptr);
    world.engine->RunFrames(2);
    // The frame after Destroy lets the engine run once without the object before the next input
    // uses the same scene.
    scene.Destroy(live);
    world.engine->RunFrames(1);
    return 0;
}
