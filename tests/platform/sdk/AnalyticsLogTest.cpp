#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "LoopbackServer.h"
#include "platform/io/Http.h"
#include "platform/log/Log.h"
#include "platform/sdk/AnalyticsLog.h"
#include "platform/sdk/WallClock.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::LoopbackServer;
using testing_support::TempDir;

namespace {

// Parses one JSON value per line and throws on a malformed one, so a successful call also shows
// that the file holds nothing unreadable. A missing file gives an empty list, which is why tests
// that care about existence check it separately.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Turns each %XX into its byte and copies the rest, a plus sign included. The bound asks for two
// characters after the percent sign: in "%5B" 0 + 2 < 3 holds and gives "[", while a cut-off "%5"
// is copied as it is.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Every event id the collector was sent, counted.
std::map<std::string, int> ReceivedIds(const LoopbackServer& server) {
    std::map<std::string, int> ids;
    for (const std::string& target : server.Targets()) {
        const size_t q = target.find("batch=");
        if (q == std::string::npos) continue;
        // Skips the six characters of "batch=" and takes the rest of the target, so batch has to
        // be the last query parameter. A batch is an array of events; an id that arrives in two
        // requests counts 2.
        for (const auto& e : nlohmann::json::parse(PercentDecode(target.substr(q + 6)))) ids[e["id"]] += 1;
    }
    return ids;
}

// Pumps on the real HTTP client, stepping the wall clock a second per round, so back-off
// pauses pass; stops when `done` holds or after `rounds`.
template <class Done>
void PumpUntil(AnalyticsLog& log, Http& http, ManualWallClock& clock, int rounds, Done done) {
    for (int i = 0; i < rounds && !done(); ++i) {
        log.Pump(http);
        // Gives the client and server threads real time to finish a request. 400 rounds thus cover
        // 400 seconds of back-off on the manual clock in about two real seconds of sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clock.Advance(1.0);
    }
}

struct AnalyticsLogFixture : ::testing::Test {
    TempDir dir;
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1.8e9);
};

TEST_F(AnalyticsLogFixture, EveryEventIsOneJsonLineWithTimeServiceEventAndParameters) {
    AnalyticsLog log(dir.Path(), clock);
    log.SetCollector("");
    log.Record("events", "Win", {{"Level", 5}});
    clock->Advance(2.5);
    log.Record("secondary", "Win", {{"Level", "5"}});
    const auto lines = ReadLines(dir.Path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]["time"].get<double>(), 1.8e9);
    EXPECT_EQ(lines[0]["service"], "events");
    EXPECT_EQ(lines[0]["event"], "Win");
    // Parameter types survive the trip: the number 5 stays a number here, and the string "5"
    // recorded second stays a string.
    EXPECT_EQ(lines[0]["parameters"]["Level"], 5);
    EXPECT_DOUBLE_EQ(lines[1]["time"].get<double>(), 1.8e9 + 2.5);
    EXPECT_EQ(lines[1]["parameters"]["Level"], "5");
    EXPECT_NE(lines[0]["id"], lines[1]["id"]);
    // Without a collector nothing waits to be sent.
    EXPECT_EQ(log.PendingCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "analytics-outbox.jsonl"));
}

TEST_F(AnalyticsLogFixture, CollectorDownForAWholeRunGetsEveryEventOnceWhenItComesBack) {
    LoopbackServer server;
    const int port = server.Port();
    const std::string url = server.Url("/collect");
    server.Stop();

    std::vector<std::string> recorded;
    {  // The first run: the collector never answers.
        Http http;
        http.SetTimeouts(1, 2);
        AnalyticsLog log(dir.Path(), clock);
        log.SetCollector(url);
        LogCapture capture;
        for (int i = 0; i < 40; ++i) log.Record("events", "Start", {{"Level", i}});
        PumpUntil(log, http, *clock, 60, [] { return false; });
        EXPECT_EQ(log.PendingCount(), 40u);
        EXPECT_TRUE(log.Sent().empty());
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "kept on disk"));
    }
    for (const auto& l : ReadLines(dir.Path() / "analytics.jsonl")) recorded.push_back(l["id"]);
    ASSERT_EQ(recorded.size(), 40u);

    // The second run: the collector is back, but its first answer is a 500.
    ASSERT_TRUE(server.Start(port));
    server.SetStatus(500);
    Http http;
    AnalyticsLog log(dir.Path(), clock);
    log.SetCollector(url);
    EXPECT_EQ(log.PendingCount(), 40u);
    log.Record("events", "Win", {{"Level", 1}});
    recorded.push_back(ReadLines(dir.Path() / "analytics.jsonl").back()["id"]);
    PumpUntil(log, http, *clock, 200, [&] { return !server.Targets().empty(); });
    PumpUntil(log, http, *clock, 5, [] { return false; });  // the failed answer is collected
    // A 5xx is not a delivery: nothing counts as sent and every event still waits.
    EXPECT_TRUE(log.Sent().empty());
    EXPECT_EQ(log.PendingCount(), 41u);
    const std::map<std::string, int> refused = ReceivedIds(server);
    ASSERT_FALSE(refused.empty());
    server.SetStatus(200);
    PumpUntil(log, http, *clock, 400, [&] { return log.PendingCount() == 0; });
    ASSERT_EQ(log.PendingCount(), 0u);

    std::map<std::string, int> ids = ReceivedIds(server);
    // The batch refused with 500 was sent again; every accepted one exactly once.
    std::map<std::string, int> accepted;
    for (const auto& e : log.Sent()) accepted[e["id"]] += 1;
    ASSERT_EQ(accepted.size(), recorded.size());
    for (const std::string& id : recorded) {
        SCOPED_TRACE(id);
        EXPECT_EQ(accepted[id], 1);
        EXPECT_GE(ids[id], 1);
    }
    for (const auto& [id, times] : refused) {
        SCOPED_TRACE(id);
        EXPECT_GE(ids[id], 2);
    }
    for (const std::string& t : server.Targets()) EXPECT_LE(t.size(), AnalyticsLog::kMaxBatchUrlChars);
    // Nothing is left to send in a third run.
    AnalyticsLog third(dir.Path(), clock);
    EXPECT_EQ(third.PendingCount(), 0u);
}

TEST_F(AnalyticsLogFixture, ARunThatEndsHalfwayThroughABacklogSendsOnlyTheRestNextTime) {
    std::vector<std::string> recorded;
    {  // A backlog left by a run without a collector.
        AnalyticsLog log(dir.Path(), clock);
        // With an address set, Record queues events in the outbox; as Pump is not called in this
        // block, nothing leaves it.
        log.SetCollector("http://127.0.0.1:9/collect");
        for (int i = 0; i < 120; ++i) log.Record("events", "Start", {{"Level", i}});
    }
    for (const auto& l : ReadLines(dir.Path() / "analytics-outbox.jsonl")) recorded.push_back(l["id"]);
    ASSERT_EQ(recorded.size(), 120u);

    LoopbackServer server;
    size_t takenFirst = 0;
    {  // Ends after some batches, before the rest (no Finish, as when the game is killed).
        Http http;
        AnalyticsLog log(dir.Path(), clock);
        log.SetCollector(server.Url("/collect"));
        PumpUntil(log, http, *clock, 400, [&] { return log.Sent().size() >= 50; });
        takenFirst = log.Sent().size();
        ASSERT_GE(takenFirst, 50u);
        // Guards the setup: had all 120 been taken already, there would be no rest for the next
        // run to send.
        ASSERT_LT(takenFirst, 120u);
        // The outbox is not rewritten per batch; the ack file names the last event taken.
        EXPECT_EQ(ReadLines(dir.Path() / "analytics-outbox.jsonl").size(), 120u);
        std::ifstream ack(dir.Path() / "analytics-outbox.ack");
        std::string id;
        std::getline(ack, id);
        // Events go out in recorded order, so if 60 were taken the ack names index 59, and the
        // next run is left with 120 - 60 = 60.
        EXPECT_EQ(id, recorded[takenFirst - 1]);
    }
    {  // The next run starts after the last event taken and empties the outbox.
        AnalyticsLog log(dir.Path(), clock);
        EXPECT_EQ(log.PendingCount(), 120u - takenFirst);
        Http http;
        log.SetCollector(server.Url("/collect"));
        PumpUntil(log, http, *clock, 400, [&] { return log.PendingCount() == 0; });
        ASSERT_EQ(log.PendingCount(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "analytics-outbox.ack"));
    EXPECT_TRUE(ReadLines(dir.Path() / "analytics-outbox.jsonl").empty());
    std::map<std::string, int> ids = ReceivedIds(server);
    ASSERT_EQ(ids.size(), recorded.size());
    // One server spans both runs, so a count of 1 rules out a repeat across the restart as well as
    // a loss.
    for (const std::string& id : recorded) EXPECT_EQ(ids[id], 1) << id;

    // An ack naming no event of the outbox (a rewrite got there first) skips nothing.
    std::ofstream(dir.Path() / "analytics-outbox.jsonl")
        << nlohmann::json({{"id", "later-1"}, {"event", "Win"}}).dump() << "\n";
    std::ofstream(dir.Path() / "analytics-outbox.ack") << "gone-7\n";
    AnalyticsLog again(dir.Path(), clock);
    EXPECT_EQ(again.PendingCount(), 1u);
}

// The pause doubles from one second, 2^(n-1) after n failures, and stops at 300: nine failures
// give 2^8 = 256, ten would give 512 and are capped. Fifty checks that a huge exponent still lands
// on the cap. The two arrays are paired by index and must stay the same length.
TEST_F(AnalyticsLogFixture, AFailedBatchWaitsLongerAfterEachFailure) {
    const double expected[] = {0, 1, 2, 4, 8, 256, 300, 300};
    const int failures[] = {0, 1, 2, 3, 4, 9, 10, 50};
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(failures[i]);
        EXPECT_DOUBLE_EQ(AnalyticsLog::BackoffSeconds(failures[i]), expected[i]);
    }
}

TEST_F(AnalyticsLogFixture, UnreadableOutboxLinesAreKeptAsideAndTheRestIsStillSent) {
    {
        AnalyticsLog log(dir.Path(), clock);
        log.SetCollector("http://127.0.0.1:9/collect");
        log.Record("events", "Start", {{"Level", 1}});
        log.Record("events", "Win", {{"Level", 2}});
    }
    {
        std::ofstream out(dir.Path() / "analytics-outbox.jsonl", std::ios::app);
        out << "{not json\n";
    }
    // Has to exist before the log does, because the outbox is read, and the bad line reported,
    // during construction.
    LogCapture capture;
    AnalyticsLog log(dir.Path(), clock);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "unreadable"));
    EXPECT_EQ(log.PendingCount(), 2u);
    std::ifstream aside(dir.Path() / "analytics-outbox.jsonl.corrupt");
    std::string kept;
    std::getline(aside, kept);
    EXPECT_EQ(kept, "{not json");
    // The outbox itself has been rewritten without the bad line; otherwise ReadLines would throw
    // here.
    EXPECT_EQ(ReadLines(dir.Path() / "analytics-outbox.jsonl").size(), 2u);
}

}  // namespace
