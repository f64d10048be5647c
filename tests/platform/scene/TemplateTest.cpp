/*
 * Checks scene templates from JSON text to live objects: Template::FromJson parses the text,
 * Instantiate puts the result into a scene, and the tests compare fields, structure and references
 * with what was written. Linker is the component under load, with fields that range from plain
 * numbers to references between objects. It has to be registered before any parsing, because the
 * JSON names it by a string. Later tests clone an object that is already live, then read templates
 * from disk through Resources, where nesting, refused paths and the release of cached assets come
 * in.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

enum class Mood { Calm, Angry, Asleep };

// The template sets count to 7 and leaves label out, so one nested object shows both a value that
// is read and a default that is kept.
struct Settings {
    int count = 3;
    std::string label = "none";
    static void Fields(FieldSink& f) {
        f("count", &Settings::count);
        f("label", &Settings::label);
    }
};

struct Linker : Component {
    float speed = 1.5f;
    Mood mood = Mood::Calm;
    Vec3 offset{0.0f};
    Color tint;
    Settings settings;
    std::vector<int> numbers;
    // References are written in the JSON as object paths. The two typed ones below name an object
    // as well, and resolve to the Transform or Linker on it.
    Ref<SceneObject> partner;
    Ref<Transform> partnerTransform;
    Ref<Linker> sibling;
    static void Fields(FieldSink& f) {
        f("speed", &Linker::speed);
        f("mood", &Linker::mood);
        f("offset", &Linker::offset);
        f("tint", &Linker::tint);
        f("settings", &Linker::settings);
        f("numbers", &Linker::numbers);
        f("partner", &Linker::partner);
        f("partnerTransform", &Linker::partnerTransform);
        f("sibling", &Linker::sibling);
    }
};

}  // namespace

// A specialization must stand in a namespace that encloses platform, so the unnamed namespace is
// closed before it and opened again after.
template <>
struct platform::EnumNames<Mood> {
    // Names follow the order of the enum, so index 1, "Angry", is Mood::Angry. A new Mood needs
    // its name at the same position.
    static constexpr std::array<const char*, 3> names{"Calm", "Angry", "Asleep"};
};

namespace {

const char* kTemplate = R"({
  "name": "Root", "tag": "Enemy", "layer": "Enemy",
  "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [{"type": "Linker", "speed": 4, "mood": "Angry", "offset": {"x": 1, "y": 2, "z": 3},
                  "tint": "#FF000080", "settings": {"count": 7}, "numbers": [1, 2, 3],
                  "partner": "Body/Head", "partnerTransform": "Body", "sibling": "Body/Head"}],
  "children": [
    {"name": "Body", "children": [
      {"name": "Head", "active": false, "components": [{"type": "Linker", "partner": ""}]}
    ]}
  ]
})";

class TemplateFixture : public ::testing::Test {
protected:
    // This runs before each test, so Register may see the same name several times in one process.
    void SetUp() override { ComponentRegistry::Register<Linker>("Linker"); }
    TestWorld world;
};

TEST_F(TemplateFixture, FieldsAndStructureLoad) {
    auto t = Template::FromJson(std::string(kTemplate), "test");
    ASSERT_TRUE(t);
    SceneObject* o = world.GetScene().Instantiate(*t);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Tag(), "Enemy");
    // The JSON gives the layer by name, while the object holds its number.
    EXPECT_EQ(o->Layer(), 9);
    EXPECT_EQ(o->GetTransform().Position(), Vec3(1, 2, 3));
    auto* l = o->GetComponent<Linker>();
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->speed, 4);
    EXPECT_EQ(l->mood, Mood::Angry);
    EXPECT_EQ(l->offset, Vec3(1, 2, 3));
    // The last two digits of #FF000080 are alpha: hex 80 is 128, so the channel is 128 / 255,
    // about 0.502.
    EXPECT_NEAR(l->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(l->settings.count, 7);
    EXPECT_EQ(l->settings.label, "none");  // missing member keeps its default
    EXPECT_EQ(l->numbers, (std::vector<int>{1, 2, 3}));
    SceneObject* head =
        o->GetTransform().Find("Body/Head") ? &o->GetTransform().Find("Body/Head")->GetSceneObject() : nullptr;
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->ActiveSelf());
    EXPECT_EQ(l->partner.Get(), head);
    EXPECT_EQ(l->sibling.Get(), head->GetComponent<Linker>());
    EXPECT_EQ(head->GetComponent<Linker>()->partner.Get(), o);
}

TEST_F(TemplateFixture, CloneRemapsInternalReferencesIntoTheClone) {
    auto t = Template::FromJson(std::string(kTemplate), "test");
    SceneObject* a = world.GetScene().Instantiate(*t);
    // This overload copies a live object with its children, not a template.
    SceneObject* b = world.GetScene().Instantiate(*a);
    auto* la = a->GetComponent<Linker>();
    auto* lb = b->GetComponent<Linker>();
    ASSERT_NE(la, lb);
    // Had the clone merely copied the reference, it would point at the Head under a, not at the
    // one under b.
    EXPECT_EQ(lb->partner.Get(), &b->GetTransform().Find("Body/Head")->GetSceneObject());
    EXPECT_EQ(lb->partnerTransform.Get(), b->GetTransform().Find("Body"));
    EXPECT_TRUE(lb->sibling.Get()->GetTransform().IsChildOf(b->GetTransform()));
    EXPECT_EQ(lb->numbers, la->numbers);
    // A reference out of the cloned tree stays as it was.
    SceneObject* outsider = world.GetScene().CreateObject("Outsider");
    // Set after b was made, so only c is cloned with it. The outsider has no counterpart inside
    // the clone to be mapped to.
    la->partner = Ref<SceneObject>(outsider);
    SceneObject* c = world.GetScene().Instantiate(*a);
    EXPECT_EQ(c->GetComponent<Linker>()->partner.Get(), outsider);
}

TEST_F(TemplateFixture, BadContentIsLoggedAndSkipped) {
    LogCapture log;
    auto t = Template::FromJson(std::string(R"({"name": "X", "components": [
        {"type": "NoSuchType"}, {"type": "Linker", "speed": "fast", "bogus": 1, "partner": "Nope"}]})"),
                                "broken");
    ASSERT_TRUE(t);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown component type \"NoSuchType\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "field \"speed\" has the wrong type"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown field \"bogus\""));
    // The bad path is reported by FromJson itself; nothing has been instantiated at this point.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no object at path \"Nope\""));
    auto* l = t->Root()->GetComponent<Linker>();
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->speed, 1.5f);
    // A bad field or component costs only itself, but text that does not parse gives no template
    // at all.
    EXPECT_FALSE(Template::FromJson(std::string("[1,2"), "junk"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "junk: template is not valid JSON"));
}

TEST_F(TemplateFixture, ResourcePathsLoadNestedTemplatesAndRefuseEscapes) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "Resources/Prefabs");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. It creates no folders, hence the create_directories call first.
    auto write = [&](const char* rel, const char* text) { std::ofstream(assets.Path() / "Resources" / rel) << text; };
    write("Prefabs/Inner.json", R"({"name": "Inner", "components": [{"type": "Linker", "speed": 9}]})");
    write("Prefabs/Outer.json", R"({"name": "Outer", "children": [{"template": "Prefabs/Inner", "name": "Renamed"}]})");
    TestWorld w(assets.Path());
    auto outer = w.GetEngine().GetResources().Load<Template>("Prefabs/Outer");
    ASSERT_TRUE(outer);
    SceneObject* o = w.GetScene().Instantiate(*outer);
    Transform* inner = o->GetTransform().Find("Renamed");
    ASSERT_TRUE(inner);
    EXPECT_FLOAT_EQ(inner->GetSceneObject().GetComponent<Linker>()->speed, 9);
    // This path would lead back to the existing Inner.json, so the load fails because of the "..",
    // not because the file is absent.
    EXPECT_FALSE(w.GetEngine().GetResources().Load<Template>("../Resources/Prefabs/Inner"));
    EXPECT_FALSE(w.GetEngine().GetResources().Load<Template>("Prefabs/Missing"));
    EXPECT_EQ(w.GetEngine().GetResources().ListUnder("Prefabs"),
              (std::vector<std::string>{"Prefabs/Inner", "Prefabs/Outer"}));
}

TEST_F(TemplateFixture, ReleasingUnusedAssetsFreesOnlyWhatNothingElseHolds) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "Resources/Prefabs");
    auto write = [&](const char* rel, const char* text) { std::ofstream(assets.Path() / "Resources" / rel) << text; };
    write("Prefabs/Kept.json", R"({"name": "Kept"})");
    write("Prefabs/Left.json", R"({"name": "Left"})");
    TestWorld w(assets.Path());
    Resources& res = w.GetEngine().GetResources();
    std::shared_ptr<Template> kept = res.Load<Template>("Prefabs/Kept");
    // The returned shared_ptr dies with this statement, which leaves the cache as the only owner
    // of Left.
    std::weak_ptr<Template> left = res.Load<Template>("Prefabs/Left");
    ASSERT_TRUE(kept);
    ASSERT_FALSE(left.expired()) << "the cache holds a loaded asset";
    EXPECT_EQ(res.ReleaseUnused(), 1u);
    EXPECT_TRUE(left.expired());
    // The same pointer comes back, so the held template stayed in the cache and was not read a
    // second time.
    EXPECT_EQ(res.Load<Template>("Prefabs/Kept"), kept);
    std::shared_ptr<Template> again = res.Load<Template>("Prefabs/Left");
    ASSERT_TRUE(again) << "a released asset loads again";
    EXPECT_EQ(again->Root()->Name(), "Left");
}

}  // namespace
