/*
 * Exercises a Prefs store against real files in temporary folders. Typed values are set, saved as
 * JSON and read back through a second store opened on the same path, which separates what reached
 * the disk from what is only in memory. LogCapture sees what is logged while it lives, so a test
 * that expects a message from loading must create it before the store. The save failures come from
 * real obstacles, some of them process-wide, which have to be undone before the test goes on.
 * EnvGuard does the same for environment variables.
 */
#include "platform/io/Prefs.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::Prefs;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// Binary mode and an explicit size keep NULs and line ends as given; the stream closes on return,
// so a store opened next sees all the bytes.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns a set because directory order is unspecified, which lets callers compare the whole
// contents in one step.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

using Value = std::variant<std::string, int, float>;

// get_if gives null unless that type is the one held. The last branch assumes float, so a type
// added to Value needs its own branch here and in ExpectHolds, or std::get throws.
void Put(Prefs& p, const std::string& key, const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        p.SetString(key, *s);
    else if (const auto* n = std::get_if<int>(&v))
        p.SetInt(key, *n);
    else
        p.SetFloat(key, std::get<float>(v));
}

// The fallbacks are values the tables don't use, so a missing key or a value stored under another
// type shows up as a mismatch instead of passing by chance.
void ExpectHolds(const Prefs& p, const std::string& key, const Value& v) {
    EXPECT_TRUE(p.HasKey(key));
    if (const auto* s = std::get_if<std::string>(&v)) {
        EXPECT_EQ(p.GetString(key, "<default>"), *s);
    } else if (const auto* n = std::get_if<int>(&v))
        EXPECT_EQ(p.GetInt(key, -12345), *n);
    else
        EXPECT_EQ(p.GetFloat(key, -12345.f), std::get<float>(v));  // exact: floats must survive unchanged
}

TEST(Prefs, ValuesSurviveSaveAndReload) {
    // The edge cases are values a text format easily loses: an embedded NUL, an empty key, the
    // ends of the int range, and 3.0f, which would come back as an int if it were written as plain
    // 3.
    const struct {
        std::string key;
        Value value;
    } cases[] = {
        {"name", std::string("Ada")},
        {"empty", std::string()},
        {"unicode", std::string("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80")},
        {"escapes", std::string("a \"b\" \\ c\n\t/")},
        {"embedded nul", std::string("a\0b", 3)},
        {"", std::string("empty key")},
        {"zero", 0},
        {"negative", -7},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"pi", 3.14159f},
        {"whole float", 3.0f},
        {"tiny", 1e-30f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"negative float", -0.1f},
    };
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        Prefs p(file);
        for (const auto& c : cases) Put(p, c.key, c.value);
        // Checked before the save as well, so a failure shows whether setting the value or the
        // trip through the file broke it.
        for (const auto& c : cases) {
            SCOPED_TRACE("before save: " + c.key);
            ExpectHolds(p, c.key, c.value);
        }
        ASSERT_TRUE(p.Save());
    }
    Prefs reloaded(file);
    for (const auto& c : cases) {
        SCOPED_TRACE("after reload: " + c.key);
        ExpectHolds(reloaded, c.key, c.value);
    }
}

TEST(Prefs, ValuesAreTypedAndKeysCaseSensitive) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        Prefs p(file);
        // The same number under three types, so a getter that converted would return 42 and not
        // the default.
        p.SetString("s", "42");
        p.SetInt("i", 42);
        p.SetFloat("f", 42.0f);
        p.SetInt("Volume", 1);
        p.SetInt("volume", 2);
        ASSERT_TRUE(p.Save());
    }
    Prefs p(file);
    // Reading under the wrong type gives the caller's default, not a conversion.
    EXPECT_EQ(p.GetInt("s", -1), -1);
    EXPECT_EQ(p.GetFloat("s", -1.f), -1.f);
    EXPECT_EQ(p.GetString("i", "d"), "d");
    EXPECT_EQ(p.GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(p.GetString("f", "d"), "d");
    EXPECT_EQ(p.GetInt("f", -1), -1);

    EXPECT_EQ(p.GetInt("Volume"), 1);
    EXPECT_EQ(p.GetInt("volume"), 2);
    EXPECT_FALSE(p.HasKey("VOLUME"));
    EXPECT_EQ(p.GetInt("VOLUME", 9), 9);

    // Missing keys: the given default, or the declared ones.
    EXPECT_EQ(p.GetString("nope", "fallback"), "fallback");
    EXPECT_EQ(p.GetInt("nope", 17), 17);
    EXPECT_EQ(p.GetFloat("nope", 2.5f), 2.5f);
    EXPECT_EQ(p.GetString("nope"), "");
    EXPECT_EQ(p.GetInt("nope"), 0);
    EXPECT_EQ(p.GetFloat("nope"), 0.f);

    // Setting another type replaces the value and its type.
    p.SetInt("s", 5);
    EXPECT_EQ(p.GetInt("s"), 5);
    EXPECT_EQ(p.GetString("s", "d"), "d");
}

TEST(Prefs, DeletionsReachTheFileOnlyOnSave) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    Prefs p(file);
    p.SetInt("a", 1);
    p.SetString("b", "two");
    p.SetFloat("c", 3.5f);
    ASSERT_TRUE(p.Save());

    p.DeleteKey("a");
    // Deleting a key that doesn't exist must leave the others alone; b and c are checked after the
    // reload below.
    p.DeleteKey("never there");
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_EQ(p.GetInt("a", -1), -1);
    // A temporary second store reads the file as it is now, while p keeps its unsaved state.
    EXPECT_TRUE(Prefs(file).HasKey("a")) << "unsaved change reached the file";

    ASSERT_TRUE(p.Save());
    {
        Prefs reloaded(file);
        EXPECT_FALSE(reloaded.HasKey("a"));
        EXPECT_EQ(reloaded.GetString("b"), "two");
        EXPECT_EQ(reloaded.GetFloat("c"), 3.5f);
    }

    // Like DeleteKey, this changes memory only: the file still holds b until the next save.
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("b"));
    EXPECT_FALSE(p.HasKey("c"));
    EXPECT_TRUE(Prefs(file).HasKey("b"));
    ASSERT_TRUE(p.Save());
    Prefs emptied(file);
    EXPECT_FALSE(emptied.HasKey("b"));
    EXPECT_FALSE(emptied.HasKey("c"));
}

TEST(Prefs, CreatesFoldersAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const fs::path folder = dir.Path() / "a" / "b c" / "d";
    const fs::path file = folder / "prefs.json";
    Prefs p(file);
    // The constructor creates the whole chain of missing folders; no save has happened yet.
    EXPECT_TRUE(fs::is_directory(folder));
    // The first round creates the file and the later ones replace it, and the folder must hold
    // nothing else after either.
    for (int i = 0; i < 3; ++i) {
        p.SetInt("round", i);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(Listing(folder), std::set<std::string>{"prefs.json"});
    }
    EXPECT_EQ(Prefs(file).GetInt("round"), 2);

    // A save recreates the folder if it vanished since construction.
    fs::remove_all(dir.Path() / "a");
    // The values are still in memory, so the new file is complete even though the old one went
    // with its folder.
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Prefs(file).GetInt("round"), 2);
}

// A save killed between creating its temporary file and the rename leaves the file behind;
// the next start removes it and keeps the store.
TEST(Prefs, LeftoverTemporaryFilesGoAtTheNextStart) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "prefs.json";
    {
        Prefs p(file);
        p.SetInt("kept", 7);
        ASSERT_TRUE(p.Save());
    }
    // These match the store's own pattern: a dot, the file name, ".tmp-" and six characters. The
    // file written after them lacks the store's name and has to survive.
    for (const char* name : {".prefs.json.tmp-Ab12Cd", ".prefs.json.tmp-zzzzzz"})
        std::ofstream(dir.Path() / name) << "{\"half\":";
    std::ofstream(dir.Path() / "other.tmp-keep") << "not ours";
    // Opening the store does the removal; no save is involved.
    Prefs p(file);
    EXPECT_EQ(p.GetInt("kept"), 7);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.tmp-keep", "prefs.json"}));
}

TEST(Prefs, LoadsHandWrittenJsonAndSkipsUnsupportedValues) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    // The last two are valid JSON numbers that don't fit their type: 99999999999 is above the int
    // maximum of 2147483647, and 1e300 is above the largest float, about 3.4e38.
    WriteBytes(file, R"({"i": 3, "neg": -5, "f": 2.5, "whole": 1.0, "s": "x",
        "b": true, "n": null, "o": {"x": 1}, "a": [1], "big": 99999999999, "hugeF": 1e300})");
    // Created before the store because the warnings come from the constructor.
    LogCapture log;
    Prefs p(file);
    EXPECT_EQ(p.GetInt("i"), 3);
    EXPECT_EQ(p.GetInt("neg"), -5);
    EXPECT_EQ(p.GetFloat("f"), 2.5f);
    EXPECT_EQ(p.GetFloat("whole", -1.f), 1.0f);
    EXPECT_EQ(p.GetInt("whole", -1), -1) << "1.0 is a float in the file";
    EXPECT_EQ(p.GetString("s"), "x");
    for (const char* key : {"b", "n", "o", "a", "big", "hugeF"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(p.HasKey(key));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("'") + key + "'"));
    }
    // A value of an unsupported kind is not corruption: it costs a warning, and the file is not
    // set aside.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.json.corrupt"));
}

// The JSON parser refuses a whole text for one number beyond double's range; the store loses
// that key only.
TEST(Prefs, ANumberOutOfRangeCostsOnlyItsKey) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    // A double ends near 1.8e308, so 1e400 and the 400 nines are out of range, while 1e-400 merely
    // rounds to zero and is kept. One bad element drops the whole list. The data value holds
    // braces and escaped quotes inside a string, which dropping the other keys must not disturb.
    WriteBytes(file, R"({"data": "{\"cash\":70}", "level": 1e400, "neg": -1e999, "list": [1, 1e400],
        "digits": )" + std::string(400, '9') +
                         R"(, "tiny": 1e-400, "after": 3})");
    LogCapture log;
    Prefs p(file);
    EXPECT_EQ(p.GetString("data"), R"({"cash":70})");
    EXPECT_EQ(p.GetInt("after"), 3);
    EXPECT_EQ(p.GetFloat("tiny", -1.f), 0.f) << "too small to hold is zero, as the parser reads it";
    for (const char* key : {"level", "neg", "list", "digits"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(p.HasKey(key));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("'") + key + "'"));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.json.corrupt"));
}

TEST(Prefs, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The array and the bare string are valid JSON but not objects, so they count as corrupt too.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", R"({"a": 1, "b": )"},
        {"empty file", ""},
        {"not json", "volume=3"},
        {"array", "[1, 2]"},
        {"bare string", R"("a")"},
        {"trailing garbage", R"({"a": 1} x)"},
        {"binary", std::string("\xFF\xFE\0\x01{", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a copy set aside by an earlier case can't pass for this
        // one's.
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.json";
        const fs::path aside = dir.Path() / "prefs.json.corrupt";
        WriteBytes(file, c.bytes);
        {
            LogCapture log;
            Prefs p(file);
            EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
            // In the truncated case "a" stands complete before the break, yet nothing is salvaged
            // from a broken file.
            EXPECT_FALSE(p.HasKey("a"));
            ASSERT_TRUE(fs::exists(aside));
            EXPECT_EQ(ReadBytes(aside), c.bytes);

            // Saving after the failure must produce a file that loads without errors, and must not
            // touch the copy set aside.
            p.SetInt("fresh", 1);
            ASSERT_TRUE(p.Save());
        }
        LogCapture log;
        Prefs reloaded(file);
        EXPECT_EQ(reloaded.GetInt("fresh"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(ReadBytes(aside), c.bytes) << "the copy must outlive the next save";
    }
}

TEST(Prefs, RefusesValuesThatJsonCannotHold) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    Prefs p(file);
    // Valid values go in first, so the checks can show that a refused one leaves the old value in
    // place and doesn't clear it.
    p.SetFloat("f", 1.5f);
    p.SetString("s", "ok");

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        p.SetFloat("f", bad);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'f'"));
        EXPECT_EQ(p.GetFloat("f"), 1.5f);
    }
    // C0 AF spells "/" in two bytes where one is enough, ED A0 80 would be the surrogate U+D800,
    // and F4 90 80 80 would be U+110000, just past the last code point.
    const struct {
        const char* name;
        std::string bytes;
    } badUtf8[] = {
        {"lone continuation", "\x80"}, {"bad second byte", "\xC3\x28"}, {"overlong slash", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80"}, {"truncated", "ab\xE2\x82"},     {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : badUtf8) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        p.SetString("s", c.bytes);
        EXPECT_EQ(p.GetString("s"), "ok");
        // Keys end up in the same JSON text as values, so they have to be valid UTF-8 as well.
        p.SetInt(c.bytes, 1);
        EXPECT_FALSE(p.HasKey(c.bytes));
        // One warning for the refused value and one for the refused key.
        EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    }
    ASSERT_TRUE(p.Save());
    Prefs reloaded(file);
    EXPECT_EQ(reloaded.GetFloat("f"), 1.5f);
    EXPECT_EQ(reloaded.GetString("s"), "ok");
}

// Gives each test its own folder, which outlives the test body and the stores declared in it.
class PrefsSaveFailure : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PrefsSaveFailure, FolderCannotBeCreated) {
    const fs::path blocker = dir.Path() / "blocker";
    // A regular file in the folder's place blocks its creation whatever the user's rights are.
    WriteBytes(blocker, "a file where a folder should be");
    LogCapture log;
    Prefs p(blocker / "prefs.json");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "blocker"));
    p.SetInt("a", 1);
    EXPECT_EQ(p.GetInt("a"), 1) << "the store still works in memory";
    // Drops the constructor's error, so the check after Save can only be met by a message from
    // Save.
    log.Clear();
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "prefs.json"));
    EXPECT_EQ(ReadBytes(blocker), "a file where a folder should be");
}

TEST_F(PrefsSaveFailure, TargetIsAFolder) {
    const fs::path target = dir.Path() / "prefs.json";
    fs::create_directories(target);
    // Something to lose: the last checks show that the failed save left the folder and its
    // contents alone.
    WriteBytes(target / "inside", "x");
    LogCapture log;
    Prefs p(target);
    EXPECT_TRUE(log.Contains(LogLevel::Error, target.string()));
    p.SetInt("a", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadBytes(target / "inside"), "x");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"prefs.json"}) << "temporary file left behind";
}

// A file-size limit makes the write itself fail, the way a full disk would.
TEST_F(PrefsSaveFailure, WriteFailsPartWay) {
    const fs::path file = dir.Path() / "prefs.json";
    Prefs p(file);
    p.SetString("s", "old");
    ASSERT_TRUE(p.Save());
    // The exact bytes are kept so that even a partial overwrite would be noticed.
    const std::string before = ReadBytes(file);

    // 1 MiB against a limit of 4096 bytes: the write starts normally and fails after the first 4
    // KiB.
    p.SetString("s", std::string(1 << 20, 'n'));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // special rights.
    small.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead, so this has to come before the limit is set.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved;
    {
        LogCapture log;
        // The result is stored and checked later: the limit applies to the whole process, so it is
        // lifted before a failed check or anything else writes to a file.
        saved = p.Save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"prefs.json"}) << "temporary file left behind";
    EXPECT_EQ(Prefs(file).GetString("s"), "old");
}

TEST_F(PrefsSaveFailure, ReadOnlyFolder) {
    const fs::path file = dir.Path() / "prefs.json";
    Prefs p(file);
    p.SetInt("a", 1);
    ASSERT_TRUE(p.Save());
    const std::string before = ReadBytes(file);

    // Read and execute rights still let existing files be opened, but no new one can be created,
    // so the save can't place its temporary file.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Some users, root among them, bypass permission bits; the probe file shows that, and the test
    // is then skipped.
    if (std::ofstream(dir.Path() / "probe")) {
        fs::remove(dir.Path() / "probe");
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    p.SetInt("a", 2);
    LogCapture log;
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Prefs(file).GetInt("a"), 1);
}

// Sets or clears environment variables for the life of the object.
class EnvGuard {
public:
    // A null value unsets the variable, which differs from setting it to an empty string.
    void Set(const char* name, const char* value) {
        // Only the first call for a name records the old value, so setting it twice still restores
        // what was there before the guard. An empty optional stands for "was not set".
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied into a string at once, because the pointer from getenv may no longer be valid
            // after the setenv below.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs when a failed assertion leaves the test early as well, so later tests see the original
    // environment.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PrefsDefaultDataDir, PrefersXdgThenHomeThenTheWorkingFolder) {
    // A null pointer means unset and "" means set but empty; both move on to the next choice. A
    // relative XDG path is passed over in the same way.
    const struct {
        const char* name;
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"xdg set", "/x/data", "/home/u", "/x/data/Slowfire"},
        {"xdg unset", nullptr, "/home/u", "/home/u/.local/share/Slowfire"},
        {"xdg empty", "", "/home/u", "/home/u/.local/share/Slowfire"},
        {"xdg relative is ignored", "rel/data", "/home/u", "/home/u/.local/share/Slowfire"},
        {"nothing set", nullptr, nullptr, fs::path(".") / "data" / "Slowfire"},
        {"home empty", nullptr, "", fs::path(".") / "data" / "Slowfire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One guard for each case: it restores both variables at the end of the pass, so no case
        // inherits values from the one before.
        EnvGuard env;
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultDataDir("Slowfire"), c.expected);
    }
}

TEST(PrefsDefaultDataDir, RefusesAppNamesThatAreNotOneFolder) {
    EnvGuard env;
    // Fixes the base folder, so the expected path below depends only on the name.
    env.Set("XDG_DATA_HOME", "/x/data");
    // Each of these would name no folder, the base itself, its parent or a nested path; the last
    // one needs its length of 3 to keep the NUL.
    for (const std::string& name : {std::string(), std::string(".."), std::string("."), std::string("a/b"),
                                    std::string("a\\b"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        LogCapture log;
        // A refused name still yields a usable path under the base folder, along with exactly one
        // error in the log.
        EXPECT_EQ(Prefs::DefaultDataDir(name), fs::path("/x/data/unnamed"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

}  // namespace
