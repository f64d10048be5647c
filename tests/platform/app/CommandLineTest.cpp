/*
 * Follows command-line text from raw arguments to a changed scene. The first test hands argument
 * lists to ParseCommandLine and checks either a fragment of the error or the resulting options and
 * their defaults. The second gives Type.field=value texts to ParseSceneOverride and checks how the
 * value is turned into JSON. The last builds a small object tree from a template, parses overrides
 * and applies them to it, so its later checks depend on the values that earlier overrides left
 * behind.
 */
#include <gtest/gtest.h>

#include "platform/app/AppOptions.h"
#include "platform/app/SceneOverride.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Template.h"

using namespace platform;

TEST(CommandLine, ParsesEveryOptionAndRejectsBadLines) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // fragment; empty = valid
    } cases[] = {
        {{}, ""},
        {{"--headless", "--frames", "300", "--report", "r.json"}, ""},
        {{"--frames=60", "--screenshot=shot.png", "--seconds", "2.5"}, ""},
        {{"--autoplay", "--stages", "3-7", "--debug", "--data-dir", "d", "--assets", "a"}, ""},
        {{"--set", "SDKController.urlAds=http://127.0.0.1:8000", "--set=Camera.fieldOfView=45"}, ""},
        {{"--help"}, ""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},
        {{"--seconds", "0"}, "seconds > 0"},
        {{"--seconds", "nan"}, "seconds > 0"},
        {{"--stages", "5-2", "--autoplay"}, "1 <= A <= B"},
        {{"--stages", "0-2", "--autoplay"}, "1 <= A <= B"},
        {{"--stages", "1-2"}, "only with --autoplay"},
        {{"--set", "urlAds=x"}, "Type.field=value"},
        {{"--set", "A.b c=1"}, "plain names"},
        {{"--headless=yes"}, "takes no value"},
        {{"--report="}, "non-empty path"},
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"stage3"}, "unknown argument"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        ParsedCommandLine p = ParseCommandLine(c.args);
        // An empty fragment would be found at position 0 of whatever error came back, so valid
        // rows need their own check through Ok().
        if (c.error.empty())
            EXPECT_TRUE(p.Ok()) << p.error;
        else
            EXPECT_NE(p.error.find(c.error), std::string::npos) << "got: " << p.error;
    }

    // Mixes the two spellings on purpose: --frames 300 takes its value from the next argument,
    // --seconds=2.5 carries it after the equals sign.
    const AppOptions o = ParseCommandLine({"--headless", "--frames", "300", "--seconds=2.5", "--autoplay", "--stages",
                                           "3-7", "--report", "out/r.json", "--screenshot", "s.png", "--debug",
                                           "--data-dir", "d", "--assets", "a", "--set", "Camera.fieldOfView=45"})
                             .options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 300);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.stageFirst, 3);
    EXPECT_EQ(o.stageLast, 7);
    EXPECT_EQ(o.report, "out/r.json");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.debug);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.assets, "a");
    // Stops the test here if the list has another size, because the next lines index element 0.
    ASSERT_EQ(o.overrides.size(), 1u);
    EXPECT_EQ(o.overrides[0].type, "Camera");
    EXPECT_EQ(o.overrides[0].field, "fieldOfView");

    EXPECT_TRUE(ParseCommandLine({"--virtual-clock"}).options.virtualClock);
    const AppOptions d = ParseCommandLine({}).options;
    EXPECT_FALSE(d.headless);
    EXPECT_FALSE(d.virtualClock);
    // Negative limits mean that none was given. They cannot clash with typed values, since
    // --frames -3 and --seconds 0 are refused above.
    EXPECT_EQ(d.frames, -1);
    EXPECT_LT(d.seconds, 0);
    // A lone stage number is accepted as a range too, ending at that same stage.
    EXPECT_EQ(ParseCommandLine({"--stages", "4", "--autoplay"}).options.stageLast, 4);
}

// A value that reads as JSON is kept as it stands, so 45 stays a number and "Quoted" keeps its own
// quotes. Other text becomes a JSON string, as the URL does, and an empty value becomes an empty
// string. The URL row also pins the split to the first equals sign, because ?a=b has to stay
// inside the value.
TEST(SceneOverrideParse, ValueIsJsonOrElseText) {
    struct Case {
        std::string text, type, field, json;
    } cases[] = {
        {"Camera.fieldOfView=45", "Camera", "fieldOfView", "45"},
        {"LineRenderer.color=[1,0,0,1]", "LineRenderer", "color", "[1,0,0,1]"},
        {"SDKController.urlAds=http://127.0.0.1:8000/x?a=b", "SDKController", "urlAds",
         "\"http://127.0.0.1:8000/x?a=b\""},
        {"VideoPlayer.title=\"Quoted\"", "VideoPlayer", "title", "\"Quoted\""},
        {"VideoPlayer.title=", "VideoPlayer", "title", "\"\""},
        {"ParticleSystem.looping=false", "ParticleSystem", "looping", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto o = ParseSceneOverride(c.text, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->type, c.type);
        EXPECT_EQ(o->field, c.field);
        EXPECT_EQ(o->valueJson, c.json);
    }
}

TEST(SceneOverrideApply, SetsEveryComponentOfTheTypeOrSaysWhyNot) {
    // Registration comes first because both the JSON and the overrides refer to component types by
    // name.
    RegisterRenderComponents();
    auto tpl = Template::FromJson(R"({"name": "Start", "children": [
        {"name": "A", "components": [{"type": "Camera"}]},
        {"name": "B", "active": false, "components": [{"type": "Camera"}, {"type": "VideoPlayer"}]}]})",
                                  "test");
    ASSERT_TRUE(tpl);
    SceneObject& root = *tpl->Root();
    // Returns how many components were changed. The -1 for text that does not parse keeps that
    // case apart from 0, which means a well-formed override changed nothing.
    auto apply = [&](const std::string& text) {
        std::string error;
        auto o = ParseSceneOverride(text, error);
        EXPECT_TRUE(o) << error;
        return o ? ApplySceneOverride(root, *o) : -1;
    };
    // Two cameras are counted although object B is inactive, so an override reaches inactive
    // objects as well.
    EXPECT_EQ(apply("Camera.fieldOfView=45"), 2);
    for (const auto& child : root.Children()) EXPECT_FLOAT_EQ(child->GetComponent<Camera>()->fieldOfView, 45);
    EXPECT_EQ(apply("VideoPlayer.url=https://example.com/a.mp4"), 1);
    EXPECT_EQ(root.Children()[1]->GetComponent<VideoPlayer>()->url, "https://example.com/a.mp4");

    struct Failure {
        std::string text, message;
    } failures[] = {
        {"Nothing.x=1", "no component type named \"Nothing\""},
        {"Camera.zoom=2", "Camera has no stored field \"zoom\" (its fields: fieldOfView, nearClipPlane"},
        {"Camera.fieldOfView=wide", "\"wide\" is not a valid Camera.fieldOfView"},
        {"LineRenderer.width=1", "the start scene has no LineRenderer"},
    };
    // These texts parse without error and fail only when applied, which must give a count of 0 and
    // a logged reason. Each row opens its own LogCapture, so a message from an earlier row cannot
    // satisfy a later one.
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.text);
        LogCapture log;
        EXPECT_EQ(apply(f.text), 0);
        EXPECT_TRUE(log.Contains(LogLevel::Error, f.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
    // Still 45 from the first override: the refused value "wide" must leave the field as it was.
    EXPECT_FLOAT_EQ(root.Children()[0]->GetComponent<Camera>()->fieldOfView, 45);
}
