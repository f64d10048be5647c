#pragma once
// Where the desktop analytics services put their events: every event is one JSON line in
// "analytics.jsonl" in the data folder ({"id", "time", "service", "event", "parameters"}) and,
// while a collector address is set, also in "analytics-outbox.jsonl" until the collector has
// taken it. Pump(), once a frame, sends the outbox in batches over the engine's HTTP client and
// never waits for an answer; a failed batch is sent again after a growing pause. The outbox
// outlives the run, so events recorded while the collector is down arrive in a later run.
//
// While a backlog drains, "analytics-outbox.ack" holds the id of the last event the collector
// took, and the outbox file is rewritten only once it is empty or kCompactAfterEvents have been
// taken, so a long backlog costs no rewrite per batch.
//
// A batch is one GET of <collector>?batch=<the events as a percent-encoded JSON array>; the
// collector answers 2xx once it has stored them and uses "id" to drop a batch it sees twice.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class Http;
class HttpRequest;
class WallClock;

class AnalyticsLog {
public:
    // Loads the outbox left by earlier runs (bad lines are logged, skipped and kept aside in
    // "analytics-outbox.jsonl.corrupt").
    AnalyticsLog(std::filesystem::path dataDir, std::shared_ptr<WallClock> clock);

    // Safe from any thread.
    void Record(const std::string& service, const std::string& event, nlohmann::json parameters);

    // "" sends nothing: events still go to the log, and the outbox only grows while a collector
    // is set. Events recorded before the first call wait in memory for it.
    void SetCollector(std::string url);
    const std::string& Collector() const { return collector_; }

    // Main thread: collects the answer of the batch in flight, or starts the next one when
    // its pause is over.
    void Pump(Http& http);
    // At the end of a run: waits up to `maxWaitSeconds` for the batch in flight and books its
    // answer. A batch still unanswered stays in the outbox (the collector drops it by "id" if it
    // did arrive).
    void Finish(double maxWaitSeconds);

    // Events waiting for the collector.
    size_t PendingCount() const;
    // Events the collector has taken during this run, in order.
    const std::vector<nlohmann::json>& Sent() const { return sent_; }
    // Seconds before the next attempt after `failures` failed batches in a row: 1, 2, 4 ... 300.
    static double BackoffSeconds(int failures);
    // Upper bounds of one batch.
    static constexpr size_t kMaxBatchEvents = 25;
    static constexpr size_t kMaxBatchUrlChars = 6000;
    static constexpr size_t kCompactAfterEvents = 500;

    bool Writable() const;
    const std::filesystem::path& LogFile() const { return logFile_; }
    const std::filesystem::path& OutboxFile() const { return outboxFile_; }

private:
    void LoadOutbox();
    void Collect();  // books the answer of the finished batch in flight
    void StartBatch(Http& http);
    bool WriteOutbox();  // caller holds mutex_; false (logged) when it could not
    void Compact();      // caller holds mutex_: the outbox rewritten, the ack file dropped
    void WriteAck(const std::string& id);
    bool AppendLine(const std::filesystem::path& file, const std::string& line);

    std::filesystem::path logFile_, outboxFile_, ackFile_;
    std::shared_ptr<WallClock> clock_;
    std::string collector_;
    bool collectorKnown_ = false;
    std::string runId_;
    uint64_t sequence_ = 0;

    mutable std::mutex mutex_;
    std::deque<nlohmann::json> pending_;
    size_t loadedFromDisk_ = 0;  // the first pending events came from the outbox file
    size_t takenSinceCompaction_ = 0;

    // Main thread only.
    std::shared_ptr<HttpRequest> inFlight_;
    size_t inFlightCount_ = 0;
    int failures_ = 0;
    double nextAttempt_ = 0;  // wall-clock seconds
    std::vector<nlohmann::json> sent_;
};

}  // namespace platform
