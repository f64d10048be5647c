// Saves off the caller's thread: the caller never writes, the newest values always land, a
// store closing with saves queued writes them, and a kill at any moment of a save leaves the
// old or the new store whole.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::Prefs;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// A writer that holds every write until released and remembers what it was given and where.
struct GatedWriter {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int entered = 0;
    std::vector<std::thread::id> threads;
    std::vector<std::string> texts;

    Prefs::Writer Make() {
        return [this](const fs::path& file, const std::string& text) {
            std::unique_lock lock(m);
            ++entered;
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
            threads.push_back(std::this_thread::get_id());
            texts.push_back(text);
            return Prefs::WriteFileAtomically(file, text);
        };
    }
    void WaitEntered(int n) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return entered >= n; });
    }
    void Open() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

std::string Record(int n) {
    return "record " + std::to_string(n) + " " + std::string(64, static_cast<char>('a' + n % 26));
}

// A large store, so that a write that ran on the caller's thread would be a long frame.
void FillLarge(Prefs& p) {
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 24; ++i) p.SetString("bulk" + std::to_string(i), chunk);
}

TEST(PrefsBackgroundSave, TheCallerNeverWritesAndTheNewestValuesWin) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    GatedWriter gate;
    {
        Prefs p(file);
        FillLarge(p);
        p.SetWriter(gate.Make());
        p.SetString("data", Record(0));
        p.SaveInBackground();
        gate.WaitEntered(1);
        // The first write is held inside the writer; the caller goes on asking and setting.
        for (int n = 1; n <= 50; ++n) {
            p.SetString("data", Record(n));
            p.SaveInBackground();
        }
        EXPECT_EQ(p.GetString("data"), Record(50)) << "values stay readable while a write is held";
        gate.Open();
        EXPECT_TRUE(p.Flush());
        // The held write plus one more for everything asked meanwhile.
        ASSERT_EQ(gate.texts.size(), 2u);
        for (std::thread::id t : gate.threads) EXPECT_NE(t, std::this_thread::get_id());
        EXPECT_EQ(nlohmann::json::parse(gate.texts.back())["data"], Record(50));
    }
    Prefs reloaded(file);
    EXPECT_EQ(reloaded.GetString("data"), Record(50));
    EXPECT_EQ(reloaded.GetString("bulk23").size(), 1u << 20);
}

// A background save writes the values as they stood when it was asked for: values set after
// the request (a record being updated field by field) wait for the next save.
TEST(PrefsBackgroundSave, ASaveWritesTheValuesOfItsRequestNotLaterEdits) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    GatedWriter gate;
    Prefs p(file);
    p.SetWriter(gate.Make());
    p.SetInt("generation", 1);
    p.SetString("data", Record(1));
    p.SaveInBackground();
    gate.WaitEntered(1);
    p.SetInt("generation", 2);
    p.SetString("data", Record(2));
    p.SaveInBackground();
    p.SetInt("generation", 3);  // half of the next record, not saved yet
    gate.Open();
    EXPECT_TRUE(p.Flush());
    ASSERT_EQ(gate.texts.size(), 2u);
    const nlohmann::json written = nlohmann::json::parse(gate.texts.back());
    EXPECT_EQ(written["generation"], 2);
    EXPECT_EQ(written["data"], Record(2));
}

// Closing the store finishes the saves still queued; a failed background write is logged and
// reported by Flush, and the next one succeeds.
TEST(PrefsBackgroundSave, ClosingWritesWhatIsQueuedAndFailuresAreReported) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        Prefs p(file);
        for (int n = 0; n < 20; ++n) {
            p.SetInt("n", n);
            p.SaveInBackground();
        }
    }
    EXPECT_EQ(Prefs(file).GetInt("n", -1), 19);

    Prefs p(file);
    p.SetWriter([](const fs::path&, const std::string&) {
        platform::Log::Error("Prefs: storage refused the write");
        return false;
    });
    LogCapture log;
    p.SetInt("n", 20);
    p.SaveInBackground();
    EXPECT_FALSE(p.Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "storage refused"));
    p.SetWriter({});
    p.SaveInBackground();
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(Prefs(file).GetInt("n"), 20);
}

// A child process saves record after record in the background and is killed at a random
// moment; each time the store on disk is the record that was there before or a later one,
// whole, and the next start leaves no temporary file.
TEST(PrefsBackgroundSave, AKillDuringSavesLeavesTheOldOrTheNewStore) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    const std::string padding(256 * 1024, 'p');
    std::mt19937 rng(20261224);
    int last = 0;
    {
        Prefs p(file);
        p.SetInt("generation", 0);
        p.SetString("data", Record(0));
        ASSERT_TRUE(p.Save());
    }
    std::uniform_int_distribution<long> delayUs(0, 4000);
    // The store's file as of now: a finished save replaces it with a new one.
    const auto fileId = [&file] {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) return std::pair<ino_t, long>{0, 0};
        return std::pair<ino_t, long>{st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
    };
    int sawNewer = 0;
    for (int round = 0; round < 1000; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Prefs p(file);
            int n = p.GetInt("generation");
            p.SetString("padding", padding);
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(2);
            for (;;) {
                ++n;
                p.SetInt("generation", n);
                p.SetString("data", Record(n));
                p.SaveInBackground();
                if (n % 4 == 0) p.Flush();
            }
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        // Every twentieth kill comes after at least one save has finished, however slow saves are
        // in this build (sanitizers) or under this machine's load; the others at any moment.
        if (round % 20 == 19) {
            const auto before = fileId();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (fileId() == before && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        LogCapture log;
        Prefs p(file);
        ASSERT_EQ(log.Count(LogLevel::Error), 0) << "round " << round << ": " << ReadBytes(file).substr(0, 200);
        const int generation = p.GetInt("generation", -1);
        ASSERT_GE(generation, last) << "round " << round << ": an older store came back";
        ASSERT_EQ(p.GetString("data"), Record(generation)) << "round " << round << ": the store is not one record";
        if (generation > last) ++sawNewer;
        last = generation;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            ASSERT_EQ(e.path().filename(), "prefs.json") << "round " << round << ": left behind";
    }
    EXPECT_GT(sawNewer, 0) << "no kill landed after a finished save";
}

}  // namespace
