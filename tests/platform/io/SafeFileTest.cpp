/*
 * Checks that content reads and template loads refuse whatever is not a regular file, and that
 * writes refuse links and FIFOs. Each test builds its files in its own TempDir, and refusals are
 * judged by both the returned value and the error caught by a LogCapture. Where a read could hang
 * on a FIFO, a FifoWatchdog runs beside the call and is finished right after it, which tells
 * whether the call had blocked.
 */
#include "platform/io/SafeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/io/Resources.h"
#include "platform/log/Log.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::ReadBytes;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Opens the FIFO's other end if a reader is still stuck in it after a few seconds, so a test of
// code that blocks fails instead of hanging. True when it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(fs::path fifo)
        : thread_([this, fifo] {
              // 300 polls of 10 ms give the reader about 3 seconds, while Finish never waits much
              // longer than one poll.
              for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (done_) return;
              // Succeeds only while someone holds the FIFO open for reading.
              const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
              // Closing the only write end gives the stuck reader end of file, so its call
              // returns.
              if (fd >= 0) {
                  unblocked_ = true;
                  close(fd);
              }
          }) {}
    // Has to be called exactly once: a std::thread destroyed while still joinable ends the whole
    // process, and a second join throws.
    bool Finish() {
        done_ = true;
        thread_.join();
        return unblocked_;
    }

private:
    // Declared before thread_ because members are initialised in this order and the thread reads
    // done_ as soon as it starts.
    std::atomic<bool> done_{false}, unblocked_{false};
    std::thread thread_;
};

TEST(SafeFile, ContentReadsTakeOnlyRegularFilesUpToTheCap) {
    TempDir dir;
    const fs::path regular = dir.Path() / "a.json", fifo = dir.Path() / "fifo.json", folder = dir.Path() / "folder";
    std::ofstream(regular) << "{\"a\":1}";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    {
        LogCapture log;
        EXPECT_EQ(ReadRegularFile(regular, "Test").value_or("<none>"), "{\"a\":1}");
        EXPECT_FALSE(ReadRegularFile(dir.Path() / "missing.json", "Test"));
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a missing file is not an error here";
    }
    // The regular file holds 7 bytes, so a cap of 6 is one byte too few and the message has to
    // name that limit.
    const struct {
        fs::path file;
        std::uintmax_t cap;
        const char* why;
    } refused[] = {
        {fifo, MAX_CONTENT_FILE_BYTES, "not a regular file"},
        {folder, MAX_CONTENT_FILE_BYTES, "not a regular file"},
        {"/dev/zero", MAX_CONTENT_FILE_BYTES, "not a regular file"},
        {regular, 6, "over the limit of 6"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file.string());
        // Between here and Finish only EXPECT is used, since an ASSERT that returned early would
        // destroy the running thread.
        FifoWatchdog watchdog(fifo);
        LogCapture log;
        EXPECT_FALSE(ReadRegularFile(c.file, "Test", c.cap));
        EXPECT_FALSE(watchdog.Finish()) << "the read blocked";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why));
    }
}

// A FIFO where a template should be used to block the game for ever at its load.
TEST(SafeFile, AFifoWhereATemplateShouldBeIsRefusedAtOnce) {
    TempDir dir;
    fs::create_directories(dir.Path() / "Resources" / "Prefabs");
    // The load name "Prefabs/Crate" has to resolve to this path: Resources under the root, with
    // .json added.
    const fs::path fifo = dir.Path() / "Resources" / "Prefabs" / "Crate.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Resources resources(dir.Path());
    FifoWatchdog watchdog(fifo);
    LogCapture log;
    EXPECT_FALSE(resources.Load<Template>("Prefabs/Crate"));
    EXPECT_FALSE(watchdog.Finish()) << "the load blocked";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Crate.json' not read, it is not a regular file"));
}

TEST(SafeFile, WritesReplaceOrAppendButNeverThroughALink) {
    TempDir dir;
    const fs::path file = dir.Path() / "store.json", victim = dir.Path() / "victim.txt";
    ASSERT_TRUE(ReplaceFile(file, "one", "Test"));
    ASSERT_TRUE(ReplaceFile(file, "two", "Test"));
    ASSERT_TRUE(AppendToFile(file, "+three", "Test"));
    EXPECT_EQ(ReadBytes(file), "two+three");
    // Runs before the other files are made, so any name but store.json is a leftover of the three
    // writes.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename(), "store.json") << "a temporary file was left behind";

    std::ofstream(victim) << "precious";
    const fs::path link = dir.Path() / "link.json", fifo = dir.Path() / "fifo.jsonl";
    fs::create_symlink(victim, link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& target : {link, fifo}) {
        SCOPED_TRACE(target.string());
        LogCapture log;
        EXPECT_FALSE(ReplaceFile(target, "overwritten", "Test"));
        EXPECT_FALSE(AppendToFile(target, "appended", "Test"));
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, target.string()));
    }
    EXPECT_EQ(ReadBytes(victim), "precious");
    // An unchanged victim is not enough: a rename over the link would spare the victim too, yet
    // leave a regular file in the link's place.
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
