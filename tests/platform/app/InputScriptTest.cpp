/*
 * Checks timed input scripts, from JSON lines to their effect on the engine. InputScript::Parse
 * turns text into events sorted by time, or into an error with no events. InputPlayer then takes
 * over the events, and Apply hands the engine those whose time has come. A tap or key is read
 * after the engine's next Frame, so the playback test calls Apply before Frame.
 */
#include <gtest/gtest.h>

#include "platform/app/AppOptions.h"
#include "platform/app/InputScript.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/loop/Engine.h"
#include "support/TempDir.h"

using namespace platform;

TEST(InputScript, ReadsTapsKeysAndPausesInTimeOrder) {
    const InputScript s = InputScript::Parse(
        "{\"t\": 3.0, \"key\": \"back\"}\n"
        "\n"
        "{\"t\": 2.5, \"tap\": [0.5, 0.4]}\r\n"
        "{\"t\": 9, \"pause\": true}\n"
        "{\"t\": 9.5, \"pause\": false}\n",
        "in.jsonl");
    ASSERT_TRUE(s.Ok()) << s.error;
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].kind, InputEvent::Kind::Tap);
    EXPECT_EQ(s.events[0].line, 3);
    EXPECT_FLOAT_EQ(s.events[0].at.y, 0.4f);
    EXPECT_EQ(s.events[1].kind, InputEvent::Kind::Back);
    EXPECT_TRUE(s.events[2].pause);
    EXPECT_FALSE(s.events[3].pause);
}

TEST(InputScript, ABadLineRefusesTheWholeFileWithItsLineNumber) {
    const char* bad[] = {
        "not json",
        "[1, 2]",
        "{\"tap\": [0.5, 0.5]}",
        "{\"t\": -1, \"key\": \"back\"}",
        "{\"t\": 1, \"tap\": [0.5]}",
        "{\"t\": 1, \"tap\": [1.5, 0.2]}",
        "{\"t\": 1, \"key\": \"home\"}",
        "{\"t\": 1, \"pause\": 1}",
        "{\"t\": 1, \"key\": \"back\", \"pause\": true}",
        "{\"t\": 1}",
    };
    for (const char* line : bad) {
        const InputScript s = InputScript::Parse(std::string("{\"t\": 0.5, \"key\": \"back\"}\n") + line + "\n", "f");
        EXPECT_FALSE(s.Ok()) << line;
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // check.
        EXPECT_EQ(s.error.rfind("f:2: ", 0), 0u) << s.error;
        EXPECT_TRUE(s.events.empty());
    }
    EXPECT_NE(InputScript::Load("/nonexistent/input.jsonl").error.find("cannot read"), std::string::npos);
}

TEST(InputScript, EventsReachTheInputWhenTheirTimeComes) {
    testing_support::TempDir data;
    EngineConfig config;
    config.dataDir = data.Path();
    Engine engine(config);
    Screen::SetSize(540, 960);
    InputScript s = InputScript::Parse(
        "{\"t\": 1, \"tap\": [0.25, 0.25]}\n{\"t\": 2, \"key\": \"back\"}\n"
        "{\"t\": 3, \"pause\": true}\n",
        "f");
    InputPlayer player(std::move(s.events));
    player.Apply(0.9, engine);
    engine.Frame();
    EXPECT_FALSE(engine.GetInput().downThisFrame);
    // An event is due as soon as the time equals its own, so t = 1 fires at 1.0 and not one step
    // later.
    player.Apply(1.0, engine);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().downThisFrame);
    // From the top-left in the script; pixels grow upwards in the engine.
    EXPECT_NEAR(engine.GetInput().position.x, 135.0f, 0.5f);
    // A quarter down from the top of 960 pixels is 960 - 240 = 720 from the bottom.
    EXPECT_NEAR(engine.GetInput().position.y, 720.0f, 0.5f);
    // The key was due at 2 and still arrives at 2.5, so a step that jumps past an event does not
    // lose it.
    player.Apply(2.5, engine);
    engine.Frame();
    EXPECT_TRUE(engine.GetInput().backThisFrame);
    EXPECT_FALSE(engine.ApplicationPaused());
    player.Apply(3.0, engine);
    // The pause takes hold inside Apply; no Frame is needed in between.
    EXPECT_TRUE(engine.ApplicationPaused());
    EXPECT_TRUE(player.Done());
}

TEST(InputScript, CommandLineTakesTheFileAndKnowsAnEmptyLine) {
    ParsedCommandLine p = ParseCommandLine({"--input", "road.jsonl"});
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.options.input, "road.jsonl");
    EXPECT_FALSE(p.options.noArguments);
    EXPECT_TRUE(ParseCommandLine({}).options.noArguments);
}
