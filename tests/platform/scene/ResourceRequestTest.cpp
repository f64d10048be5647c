// When an asynchronous load reads as done: a streamed one on the next frame, one asked to be
// done when read (the screens' and sounds' loads) at once, missing files included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/io/Resources.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

TEST(ResourceRequest, AStreamedLoadIsDoneNextFrameAndOneDoneWhenReadAtOnce) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "Resources/P");
    std::ofstream(assets.Path() / "Resources/P/Screen.json") << R"({"name": "Screen"})";
    TestWorld w(assets.Path());
    Resources& res = w.GetEngine().GetResources();

    auto streamed = res.LoadAsync<Template>("P/Screen");
    ASSERT_TRUE(streamed->asset);
    EXPECT_FALSE(streamed->IsDone());
    w.Frames(1);
    EXPECT_TRUE(streamed->IsDone());

    for (const char* path : {"P/Screen", "P/Missing"}) {
        auto read = res.LoadAsync<Template>(path, Resources::Completion::WhenRead);
        EXPECT_TRUE(read->IsDone()) << path;
        EXPECT_EQ(read->asset != nullptr, std::string(path) == "P/Screen") << path;
    }
}
