/*
 * Tests which URLs are let through and that an accepted one reaches the opener unchanged. The
 * fixture installs a handler that collects URLs in a list, so most tests start no program; the
 * last two remove it and go through real process spawning with a substitute program name. Handler
 * and program are static settings shared by all tests, so they are put back after each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/device/Screen.h"
#include "platform/device/UrlOpener.h"
#include "platform/log/Log.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UrlOpener::SetHandler([this](const std::string& url) { opened_.push_back(url); });
    }
    void TearDown() override {
        // The handler captures the fixture, so it must not outlive it.
        UrlOpener::SetHandler(nullptr);
        UrlOpener::SetOpenerProgram("xdg-open");
    }
    std::vector<std::string> opened_;
};

TEST_F(UrlOpenerTest, RefusesAnythingButPlainWebLinks) {
    // Besides other schemes, the rows cover shell characters, raw non-ASCII bytes, broken percent
    // escapes, embedded credentials, and malformed hosts and ports; 99999 is above the port limit
    // of 65535.
    const char* refused[] = {
        "file:///etc/passwd", "javascript:alert(1)",       "http://x/ ; rm -rf /", "https://a.b/$(id)",
        "http://a b",         "https://a.b/`id`",          "https://a.b/x'y",      "https://a.b/x\"y",
        "https://a.b/x|y",    "https://a.b/x\ny",          "https://a.b/\xc3\xa9", "https://a.b/100%",
        "https://a.b/%zz",    "ftp://example.com/",        "https:example.com",    "http://",
        "http:///path",       "https://user:pw@evil.com/", "https://-x.com/",      "https://a..b/",
        "http://a.b:0/",      "http://a.b:99999/",         "http://a.b:/",         "",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        LogCapture log;
        // Check returns the reason for refusal as text; an empty string means accepted.
        EXPECT_FALSE(UrlOpener::Check(url).empty());
        EXPECT_FALSE(Application::OpenURL(url));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused"));
    }
    EXPECT_TRUE(opened_.empty());
}

TEST_F(UrlOpenerTest, PassesWebLinksWhole) {
    const char* accepted[] = {
        "https://example.com/path?q=1&r=2",
        "http://localhost:8080/",
        "HTTPS://Example.COM",
        "https://play.google.com/store/apps/details?id=com.ornik.game#reviews",
        "https://a.b/p%20q?x=a+b,c",
    };
    for (const char* url : accepted) {
        SCOPED_TRACE(url);
        EXPECT_EQ(UrlOpener::Check(url), "");
        EXPECT_TRUE(Application::OpenURL(url));
        ASSERT_FALSE(opened_.empty());
        // The comparison is exact, so even the upper-case scheme and host must arrive without
        // being normalised.
        EXPECT_EQ(opened_.back(), url);
    }
    EXPECT_EQ(opened_.size(), std::size(accepted));
}

TEST_F(UrlOpenerTest, OpenerGetsTheUrlAsOneArgument) {
    const std::string url = "https://example.com/path?q=1&r=2";
    EXPECT_EQ(UrlOpener::OpenerArgv(url), (std::vector<std::string>{"xdg-open", url}));
}

// Spawns a stand-in opener that writes down its arguments; no shell sees the URL.
TEST_F(UrlOpenerTest, SpawnedOpenerReceivesTheUrlVerbatim) {
    testing_support::TempDir dir;
    const auto script = dir.Path() / "opener";
    const auto out = dir.Path() / "args";
    {
        // The inner scope closes the script before it is run; an executable still open for writing
        // cannot be started on Linux.
        std::ofstream s(script);
        // Writes the argument count and first argument to a temporary name, then renames it. The
        // wait below only looks for existence, so the final name must appear with its content
        // complete.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
          << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    UrlOpener::SetHandler(nullptr);
    UrlOpener::SetOpenerProgram(script.string());
    testing_support::TestWorld world(dir.Path());
    const std::string url = "https://example.com/path?q=1&r=2";
    ASSERT_TRUE(UrlOpener::Open(url));
    EXPECT_GE(UrlOpener::PendingProcesses(), 1);

    // Waits up to 500 * 10 ms, about 5 s. On a timeout the text read is empty and the comparison
    // fails instead of hanging.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The leading 1 is the argument count: the & and ? did not split the URL.
    EXPECT_EQ(text.str(), "1\n" + url + "\n");

    for (int i = 0; i < 500 && UrlOpener::PendingProcesses() > 0; ++i) {
        world.Frames(1);  // the engine reaps finished openers
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(UrlOpener::PendingProcesses(), 0);
}

TEST_F(UrlOpenerTest, MissingOpenerFailsWithAWarning) {
    UrlOpener::SetHandler(nullptr);
    UrlOpener::SetOpenerProgram("slowfire-no-such-opener");
    LogCapture log;
    // A program that cannot be started is reported by Open itself, and the warning names it.
    EXPECT_FALSE(UrlOpener::Open("https://example.com/"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "slowfire-no-such-opener"));
}

}  // namespace
