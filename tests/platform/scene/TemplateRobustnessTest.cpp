// Bad template content: wrong types, out-of-range numbers, self-including templates, deep
// nesting and repeated components. Each must be logged and skipped, never crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// The order matters: the names given in EnumNames below are matched to these values by position.
enum class Phase { Idle, Run, Stop };

// A list item with both a reference and a plain number, so one item can fail on its weight after
// its target has already been read.
struct Hop {
    Ref<SceneObject> target;
    int weight = 1;
    static void Fields(FieldSink& f) {
        f("target", &Hop::target);
        f("weight", &Hop::weight);
    }
};

// Has a field for each kind of value under test. Most defaults are not zero, so a field that was
// skipped can be told apart from one that was overwritten with zero.
struct Holder : Component {
    std::vector<Ref<SceneObject>> targets;
    std::vector<Hop> hops;
    Ref<SceneObject> single;
    int count = 5;
    unsigned mask = 7;
    int64_t big = 0;
    size_t slots = 4;
    uint8_t small = 9;
    float speed = 2;
    Vec3 offset{1, 2, 3};
    Phase phase = Phase::Idle;
    std::string label = "none";
    // Ties the JSON keys used in the tests to members. A key must match the string here, not the
    // member's name.
    static void Fields(FieldSink& f) {
        f("targets", &Holder::targets);
        f("hops", &Holder::hops);
        f("single", &Holder::single);
        f("count", &Holder::count);
        f("mask", &Holder::mask);
        f("big", &Holder::big);
        f("slots", &Holder::slots);
        f("small", &Holder::small);
        f("speed", &Holder::speed);
        f("offset", &Holder::offset);
        f("phase", &Holder::phase);
        f("label", &Holder::label);
    }
};

}  // namespace

template <>
struct platform::EnumNames<Phase> {
    // Entry i names the value i. The specialization has to stand in a namespace that encloses
    // platform, which is why the unnamed namespace is closed before it and opened again after.
    static constexpr std::array<const char*, 3> names{"Idle", "Run", "Stop"};
};

namespace {

class TemplateRobustness : public ::testing::Test {
protected:
    // The "type" string in the JSON is looked up by this name, so the registration must come
    // before any Load.
    void SetUp() override { ComponentRegistry::Register<Holder>("Holder"); }
    // The second argument names the source in log lines; the checks for "bad: " further down
    // depend on it.
    std::shared_ptr<Template> Load(const std::string& text) { return Template::FromJson(text, "bad"); }
    TestWorld world;
};

// Returns null when the path leads nowhere. The path may go through several levels, as in
// "B/Leaf", and the result belongs to the tree, so it is valid only while the template lives.
SceneObject* Child(SceneObject* root, const std::string& path) {
    Transform* t = root->GetTransform().Find(path);
    return t ? &t->GetSceneObject() : nullptr;
}

// A second entry of the same type overrides the first. The first entry's references must not
// be resolved into storage the second entry has replaced (a use-after-free under ASan).
TEST_F(TemplateRobustness, RepeatedComponentEntriesResolveReferencesIntoTheLiveStorage) {
    // The components name children that come later in the text, so the references can be filled in
    // only once the children exist. By then the second entry has replaced a list of one target
    // with a list of five.
    auto t = Load(R"({"name": "R", "components": [
        {"type": "Holder", "targets": ["A"], "hops": [{"target": "A"}], "single": "A"},
        {"type": "Holder", "targets": ["B", "A", "B", "A", "B"], "hops": [{"target": "B"}, {"target": "A"}, {"target": "B"}]}],
      "children": [{"name": "A"}, {"name": "B"}]})");
    ASSERT_TRUE(t);
    auto holders = t->Root()->GetComponents<Holder>();
    // The second entry was merged into the first component instead of adding another.
    ASSERT_EQ(holders.size(), 1u);
    SceneObject* a = Child(t->Root(), "A");
    SceneObject* b = Child(t->Root(), "B");
    const Holder& h = *holders[0];
    ASSERT_EQ(h.targets.size(), 5u);
    EXPECT_EQ(h.targets[0].Get(), b);
    EXPECT_EQ(h.targets[1].Get(), a);
    ASSERT_EQ(h.hops.size(), 3u);
    EXPECT_EQ(h.hops[0].target.Get(), b);
    EXPECT_EQ(h.hops[1].target.Get(), a);
    EXPECT_EQ(h.single.Get(), a);  // only set by the first entry

    // The second entry shrinks the list: nothing is written past its end.
    auto shrink = Load(R"({"name": "R", "components": [
        {"type": "Holder", "targets": ["A", "A", "A", "A"]}, {"type": "Holder", "targets": ["B"]}],
      "children": [{"name": "A"}, {"name": "B"}]})");
    ASSERT_TRUE(shrink);
    const Holder& s = *shrink->Root()->GetComponent<Holder>();
    // Three of the first entry's four references no longer have a slot to go to.
    ASSERT_EQ(s.targets.size(), 1u);
    EXPECT_EQ(s.targets[0].Get(), Child(shrink->Root(), "B"));

    // With "override": false the second entry is a second component, each with its own list.
    auto two = Load(R"({"name": "R", "components": [
        {"type": "Holder", "targets": ["A"]}, {"type": "Holder", "override": false, "targets": ["B", "B", "B"]}],
      "children": [{"name": "A"}, {"name": "B"}]})");
    ASSERT_TRUE(two);
    auto both = two->Root()->GetComponents<Holder>();
    // The components keep the order of their entries, so index 0 is the one that targets A.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->targets.size(), 1u);
    EXPECT_EQ(both[0]->targets[0].Get(), Child(two->Root(), "A"));
    ASSERT_EQ(both[1]->targets.size(), 3u);
    EXPECT_EQ(both[1]->targets[2].Get(), Child(two->Root(), "B"));
}

// A list whose items fail part-way keeps its old value; references read before the failing
// item are not left pointing at the discarded items.
TEST_F(TemplateRobustness, FailedListKeepsItsValueAndItsReferences) {
    LogCapture log;
    // In the second entry the first item reads well and the next one fails on "heavy", so the
    // failure comes after a reference has already been noted.
    auto t = Load(R"({"name": "R", "components": [
        {"type": "Holder", "hops": [{"target": "A"}]},
        {"type": "Holder", "hops": [{"target": "A"}, {"target": "A", "weight": "heavy"}]}],
      "children": [{"name": "A"}]})");
    ASSERT_TRUE(t);
    const Holder& h = *t->Root()->GetComponent<Holder>();
    // One hop, from the first entry: neither the good item nor the failing one of the second list
    // was kept.
    ASSERT_EQ(h.hops.size(), 1u);
    EXPECT_EQ(h.hops[0].target.Get(), Child(t->Root(), "A"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "field \"hops\" has the wrong type"));
}

// Each row pairs a document holding one or more wrong values with a piece of the log line it must
// cause. Cut to 32 bits, layer 4294967305 would turn into 9, so the row also checks that the full
// number is judged and printed. Phase 7 lies past the three names and -1 before them. In the last
// row the child's name is not a string, so its path reads "R/Object".
TEST_F(TemplateRobustness, WrongTypedKeysAreLoggedWithTheirPathAndSkipped) {
    struct Case {
        const char* json;
        const char* logged;
    } cases[] = {
        {R"({"name": 5})", "\"name\" is not a string"},
        {R"({"name": "R", "tag": [1]})", "\"tag\" is not a string"},
        {R"({"name": "R", "active": "yes"})", "\"active\" is not a bool"},
        {R"({"name": "R", "layer": 4294967305})", "unknown layer 4294967305"},
        {R"({"name": "R", "layer": 2.5})", "unknown layer 2.5"},
        {R"({"name": "R", "position": "here"})", "\"position\" has the wrong type"},
        {R"({"name": "R", "components": {"type": "Holder"}})", "\"components\" is not an array"},
        {R"({"name": "R", "children": 3})", "\"children\" is not an array"},
        {R"({"name": "R", "children": [{"template": 7}]})", "\"template\" is not a string; node skipped"},
        {R"({"name": "R", "components": [{"type": "Holder", "override": 1}]})", "\"override\" is not a bool"},
        {R"({"name": "R", "components": [{"type": "Holder", "enabled": "no"}]})", "\"enabled\" is not a bool"},
        {R"({"name": "R", "components": [{"type": 3}]})", "component without a \"type\""},
        {R"({"name": "R", "components": [{"type": "Holder", "label": 3}]})", "field \"label\" has the wrong type"},
        {R"({"name": "R", "components": [{"type": "Holder", "phase": 7}]})", "field \"phase\" has the wrong type"},
        {R"({"name": "R", "components": [{"type": "Holder", "phase": -1}]})", "field \"phase\" has the wrong type"},
        {R"({"name": "R", "components": [{"type": "Holder", "phase": "Sideways"}]})",
         "field \"phase\" has the wrong type"},
        {R"({"name": "R", "children": [{"name": 12, "components": [{"type": "Holder", "count": "x"}]}]})",
         "bad: R/Object [Holder]: field \"count\" has the wrong type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew for each row, so a line logged for an earlier row cannot satisfy a later
        // check.
        LogCapture log;
        std::shared_ptr<Template> t;
        ASSERT_NO_THROW(t = Load(c.json));
        // A wrong value costs only itself or its node; the template as a whole still loads.
        ASSERT_TRUE(t);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "(no log)" : log.Lines()[0].text);
        EXPECT_TRUE(log.Contains("bad: ")) << "the file is named";
        // What was wrong kept its default; the rest loaded.
        if (auto* h = t->Root()->GetComponentInChildren<Holder>(true)) {
            // The search covers children because the last row puts its Holder on one. Rows without
            // a Holder skip these checks.
            EXPECT_EQ(h->label, "none");
            EXPECT_EQ(h->phase, Phase::Idle);
            EXPECT_EQ(h->count, 5);
        }
    }
}

// A row lists the fields to load and then the expected value of all five integers, so fields it
// does not mention must keep their defaults 5, 7, 0, 4 and 9. Fractions are cut off without a log
// line: 2.9 gives 2. Out-of-range values go to the nearest limit instead of wrapping: mask -1
// gives 0, and small 256 gives 255, not 0.
TEST_F(TemplateRobustness, IntegerFieldsClampOutOfRangeNumbersWithALogLine) {
    struct Case {
        const char* fields;
        int count;
        unsigned mask;
        int64_t big;
        size_t slots;
        uint8_t small;
        // False for rows whose values fit, including those that lose a fraction.
        bool logged;
    } cases[] = {
        {R"("count": 12, "mask": 3, "big": -4, "slots": 2, "small": 200)", 12, 3, -4, 2, 200, false},
        {R"("count": 2.9, "mask": 3.5)", 2, 3, 0, 4, 9, false},
        {R"("count": 1e10)", std::numeric_limits<int>::max(), 7, 0, 4, 9, true},
        {R"("count": -1e300)", std::numeric_limits<int>::min(), 7, 0, 4, 9, true},
        {R"("count": 9223372036854775807)", std::numeric_limits<int>::max(), 7, 0, 4, 9, true},
        {R"("mask": -1)", 5, 0, 0, 4, 9, true},
        {R"("slots": -3)", 5, 7, 0, 0, 9, true},
        {R"("small": 256)", 5, 7, 0, 4, 255, true},
        {R"("big": 18446744073709551615)", 5, 7, std::numeric_limits<int64_t>::max(), 4, 9, true},
        {R"("big": 1e19)", 5, 7, std::numeric_limits<int64_t>::max(), 4, 9, true},
        {R"("slots": 1e30)", 5, 7, 0, std::numeric_limits<size_t>::max(), 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        LogCapture log;
        // The row's text is placed inside the component object, right after its type.
        auto t = Load(std::string(R"({"name": "R", "components": [{"type": "Holder", )") + c.fields + "}]}");
        ASSERT_TRUE(t);
        const Holder& h = *t->Root()->GetComponent<Holder>();
        EXPECT_EQ(h.count, c.count);
        EXPECT_EQ(h.mask, c.mask);
        EXPECT_EQ(h.big, c.big);
        EXPECT_EQ(h.slots, c.slots);
        EXPECT_EQ(h.small, c.small);
        // Compared in both directions, so a warning for a value that fits fails the test as well.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "out of range"), c.logged);
        if (c.logged) {
            // The line must name the source, the object and the component, so that the bad number
            // can be found.
            EXPECT_TRUE(log.Contains("bad: R [Holder]: field \"")) << log.Lines()[0].text;
        }
    }
}

TEST_F(TemplateRobustness, FloatFieldsClampToTheFloatRange) {
    LogCapture log;
    // All of these are finite as doubles but beyond what a float holds, about 3.4e38. The offset
    // gives y alone.
    auto t = Load(R"({"name": "R", "position": [1e300, 0, -1e300],
        "components": [{"type": "Holder", "speed": -1e39, "offset": {"y": 1e50}}]})");
    ASSERT_TRUE(t);
    const Holder& h = *t->Root()->GetComponent<Holder>();
    // Clamped to the largest finite value with the sign kept, not turned into infinity.
    EXPECT_EQ(h.speed, -std::numeric_limits<float>::max());
    // x and z were not in the JSON and keep their defaults 1 and 3.
    EXPECT_EQ(h.offset, Vec3(1, std::numeric_limits<float>::max(), 3));
    EXPECT_EQ(t->Root()->GetTransform().LocalPosition(),
              Vec3(std::numeric_limits<float>::max(), 0, -std::numeric_limits<float>::max()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "out of range"));

    // NaN cannot come from JSON text, but a value built in code may hold it.
    float f = 4;
    // A refused read returns false and leaves the target as it was.
    EXPECT_FALSE(codec::Read(nlohmann::json(std::nan("")), f, nullptr));
    EXPECT_EQ(f, 4);
    int i = 4;
    // Converting NaN to an integer is undefined in C++, so it has to be refused before any cast;
    // there is no nearest limit to clamp to.
    EXPECT_FALSE(codec::Read(nlohmann::json(std::nan("")), i, nullptr));
    EXPECT_EQ(i, 4);
}

// The record mapper goes through the same codec: a save-like record keeps the other fields
// and clamps the one out of range.
TEST_F(TemplateRobustness, RecordsClampOutOfRangeIntegers) {
    // A plain struct, neither a component nor registered; its Fields function is all the mapper
    // uses here.
    struct Record {
        int cash = 0;
        int level = 1;
        std::string name;
        static void Fields(FieldSink& f) {
            f("cash", &Record::cash);
            f("level", &Record::level);
            f("name", &Record::name);
        }
    } r;
    LogCapture log;
    std::string error;
    // Clamping counts as success, so the call returns true although two of the three fields were
    // out of range.
    EXPECT_TRUE(FromJsonOverwrite(R"({"cash": 1e10, "level": -1e300, "name": "x"})", r, &error)) << error;
    EXPECT_EQ(r.cash, std::numeric_limits<int>::max());
    EXPECT_EQ(r.level, std::numeric_limits<int>::min());
    EXPECT_EQ(r.name, "x");
    // The number prints as 10000000000.0 because 1e10 is parsed as a floating-point value.
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "field \"cash\": 10000000000.0 is out of range; clamped to 2147483647"));
}

TEST_F(TemplateRobustness, DeeplyNestedValuesAreRefusedOrTruncated) {
    LogCapture log;
    // Nested past the parse limit: refused before parsing.
    const int deep = 100000;
    std::string text = R"({"name": "R", "components": [{"type": "Holder", "count": )" + std::string(deep, '[') +
                       std::string(deep, ']') + "}]}";
    // Refusal gives a null template, unlike a wrong-typed field, which costs only that field.
    EXPECT_FALSE(Load(text));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad: JSON nested deeper than"));

    // Within the limit, the warning shows a shortened copy of the wrong-typed value.
    log.Clear();
    // The value already sits three levels down, in the root object, the components array and the
    // component. Taking 8 off keeps the whole document under the limit.
    const int shallow = codec::MAX_JSON_DEPTH - 8;
    // The long string sits at the innermost level, so a full copy of the value in the log would be
    // over 5000 characters.
    text = R"({"name": "R", "components": [{"type": "Holder", "count": )" + std::string(shallow, '[') + "\"" +
           std::string(5000, 'x') + "\"" + std::string(shallow, ']') + "}]}";
    auto t = Load(text);
    ASSERT_TRUE(t);
    ASSERT_TRUE(log.Contains(LogLevel::Warning, "field \"count\" has the wrong type"));
    // Checked on all captured lines, since any of them might carry the value.
    for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 1000u);

    // A JSON value built in code has no parse limit; a deep one still loads and logs.
    nlohmann::json v = nlohmann::json::array();
    // Moving wraps the nest in one more array without copying what is already there. A copy in
    // each of the 100000 rounds would make the work grow with the square of the depth.
    for (int i = 0; i < deep; ++i) v = nlohmann::json::array({std::move(v)});
    // The extra pair of braces makes "components" an array holding one object, which the index 0
    // below relies on.
    nlohmann::json node = {{"name", "R"}, {"components", {{{"type", "Holder"}}}}};
    node["components"][0]["count"] = std::move(v);
    log.Clear();
    // The document is valid apart from the one field, so it loads; the depth must not break
    // reading, logging or freeing the value.
    EXPECT_TRUE(Template::FromJson(node, "bad"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "field \"count\" has the wrong type"));
}

// Covers inclusion by a child node, through a second template, by the root node and through a
// component field. What is lost depends on where the loop closes: a node, the whole template or a
// field's value.
TEST_F(TemplateRobustness, TemplatesThatIncludeThemselvesAreCutWithALogLine) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "Resources/P");
    // The stream is a temporary, so the file is closed and complete before the next statement.
    // Names are relative to Resources, and a load leaves out the ".json".
    auto write = [&](const char* rel, const char* text) { std::ofstream(assets.Path() / "Resources" / rel) << text; };
    write("P/Self.json", R"({"name": "Self", "children": [{"name": "Kid"}, {"template": "P/Self"}]})");
    write("P/A.json", R"({"name": "A", "children": [{"template": "P/B"}]})");
    write("P/B.json", R"({"name": "B", "children": [{"template": "P/A"}, {"name": "Leaf"}]})");
    write("P/Root.json", R"({"template": "P/Root", "name": "Root"})");
    write("P/Field.json", R"({"name": "Field", "components": [{"type": "Tpl", "prefab": "P/Field"}]})");
    // Holds a template as a field value, which makes a loop possible without any child node.
    struct Tpl : Component {
        std::shared_ptr<Template> prefab;
        static void Fields(FieldSink& f) { f("prefab", &Tpl::prefab); }
    };
    ComponentRegistry::Register<Tpl>("Tpl");
    // A second world with the temporary folder as its assets. The folder is declared earlier, so
    // it is removed only after this world is gone.
    TestWorld w(assets.Path());
    Resources& res = w.GetEngine().GetResources();
    LogCapture log;

    auto self = res.Load<Template>("P/Self");
    ASSERT_TRUE(self);
    // Kid stays; the child that would have included its own template is left out.
    EXPECT_EQ(self->Root()->GetTransform().ChildCount(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "template \"P/Self\" includes itself (P/Self -> P/Self)"));

    log.Clear();
    auto a = res.Load<Template>("P/A");
    ASSERT_TRUE(a);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "template \"P/A\" includes itself (P/A -> P/B -> P/A)"));
    // The loop is cut at the node inside B that asks for A again, so B and its other child are
    // still there.
    EXPECT_TRUE(Child(a->Root(), "B/Leaf"));

    log.Clear();
    // Here the looping node is the root, and leaving it out leaves nothing to return.
    EXPECT_FALSE(res.Load<Template>("P/Root"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "template \"P/Root\" includes itself"));

    log.Clear();
    auto field = res.Load<Template>("P/Field");
    ASSERT_TRUE(field);
    // The component is kept and only its field stays empty.
    EXPECT_FALSE(field->Root()->GetComponent<Tpl>()->prefab);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "template \"P/Field\" includes itself"));
}

}  // namespace
