#include "platform/sdk/AnalyticsLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/io/Http.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/sdk/WallClock.h"

namespace platform {

namespace {

// Letters, digits and - _ . ~ pass through; any other byte becomes % and two hex digits, so '{'
// (0x7B) gives "%7B". The loop variable is unsigned because a negative char would break both
// isalnum and the table index.
std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

AnalyticsLog::AnalyticsLog(std::filesystem::path dataDir, std::shared_ptr<WallClock> clock)
    : logFile_(dataDir / "analytics.jsonl"),
      outboxFile_(dataDir / "analytics-outbox.jsonl"),
      ackFile_(dataDir / "analytics-outbox.ack"),
      clock_(std::move(clock)) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // Ids stay unique across runs: the run's start in microseconds, then a sequence number.
    runId_ = std::to_string(static_cast<long long>(clock_->Now() * 1e6));
    LoadOutbox();
}

void AnalyticsLog::LoadOutbox() {
    std::ifstream in(outboxFile_, std::ios::binary);
    if (!in) return;
    std::string line, bad;
    int lineNo = 0, badCount = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("event")) {
            ++badCount;
            bad += line + "\n";
            continue;
        }
        pending_.push_back(std::move(j));
    }
    // Events up to the last one the collector took (the ack file) were sent already.
    bool taken = false;
    std::string ackId;
    if (std::ifstream ack(ackFile_); ack && std::getline(ack, ackId) && !ackId.empty()) {
        for (size_t i = 0; i < pending_.size(); ++i)
            if (pending_[i]["id"] == ackId) {
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                taken = true;
                break;
            }
    }
    loadedFromDisk_ = pending_.size();
    if (badCount > 0) {
        AppendToFile(outboxFile_.string() + ".corrupt", bad, "Analytics");
        Log::Error("Analytics: " + std::to_string(badCount) + " unreadable line(s) in " + outboxFile_.string() +
                   " kept aside in " + outboxFile_.filename().string() + ".corrupt");
    }
    if (badCount > 0 || taken) {
        std::lock_guard lock(mutex_);
        Compact();
    }
    if (!pending_.empty())
        Log::Info("Analytics: " + std::to_string(pending_.size()) +
                  " event(s) from an earlier run wait for the collector");
}

bool AnalyticsLog::AppendLine(const std::filesystem::path& file, const std::string& line) {
    return AppendToFile(file, line + '\n', "Analytics");
}

bool AnalyticsLog::Writable() const { return AppendToFile(logFile_, "", "Analytics"); }

void AnalyticsLog::Record(const std::string& service, const std::string& event, nlohmann::json parameters) {
    std::lock_guard lock(mutex_);
    nlohmann::json j = {{"id", runId_ + "-" + std::to_string(++sequence_)},
                        {"time", clock_->Now()},
                        {"service", service},
                        {"event", event},
                        {"parameters", parameters.is_null() ? nlohmann::json::object() : std::move(parameters)}};
    const std::string line = j.dump();
    AppendLine(logFile_, line);  // a failure is logged there
    if (collectorKnown_ && collector_.empty()) return;
    if (collectorKnown_) AppendLine(outboxFile_, line);
    pending_.push_back(std::move(j));
}

// Only the first call decides about events held in memory; later calls just change the address.
// With 2 loaded and 3 recorded events, an empty address cuts the queue back to 2, while a real one
// writes all 5 to the outbox file.
void AnalyticsLog::SetCollector(std::string url) {
    std::lock_guard lock(mutex_);
    collector_ = std::move(url);
    const bool first = !collectorKnown_;
    collectorKnown_ = true;
    if (!first) return;
    if (collector_.empty()) {
        // What waited in memory had nowhere to go; the outbox of earlier runs stays on disk.
        pending_.resize(loadedFromDisk_);
    } else if (pending_.size() > loadedFromDisk_) {
        WriteOutbox();
    }
}

size_t AnalyticsLog::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

double AnalyticsLog::BackoffSeconds(int failures) {
    if (failures <= 0) return 0;
    // One failure gives 2^0 = 1 s, nine give 256 s, and ten would give 512 s but are held at 300.
    // The inner limit keeps the exponent small however long the collector is away.
    return std::min(300.0, std::pow(2.0, std::min(failures - 1, 16)));
}

void AnalyticsLog::Compact() {
    // The ack file goes only once the outbox no longer holds what it names; a crash in between
    // leaves an id the next load does not find, which skips nothing.
    if (!WriteOutbox()) return;
    std::error_code ec;
    std::filesystem::remove(ackFile_, ec);
    takenSinceCompaction_ = 0;
}

void AnalyticsLog::WriteAck(const std::string& id) { ReplaceFile(ackFile_, id + '\n', "Analytics"); }

bool AnalyticsLog::WriteOutbox() {
    // Replace, never rewrite in place: a crash leaves the old outbox or the new one.
    std::string text;
    for (const nlohmann::json& j : pending_) text += j.dump() + '\n';
    return ReplaceFile(outboxFile_, text, "Analytics");
}

// Starts no new batch. The deadline uses the steady clock, so a change of the system time cannot
// stretch or cut the wait.
void AnalyticsLog::Finish(double maxWaitSeconds) {
    if (!inFlight_) return;
    // Waiting for the answer at the end of a run keeps a batch the collector has taken from
    // being sent again by the next run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWaitSeconds);
    while (!inFlight_->IsDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (inFlight_->IsDone()) Collect();
}

// At most one batch is in flight, which lets Collect match the answer to the front of the queue.
// The call that collects an answer does not start another batch; a later one does.
void AnalyticsLog::Pump(Http& http) {
    if (inFlight_) {
        if (inFlight_->IsDone()) Collect();
        return;
    }
    StartBatch(http);
}

void AnalyticsLog::Collect() {
    // Moving the pointer out leaves inFlight_ null, which is what lets Pump start the next batch.
    std::shared_ptr<HttpRequest> done = std::move(inFlight_);
    const bool ok = done->Error().empty() && done->Status() >= 200 && done->Status() < 300;
    if (ok) {
        std::lock_guard lock(mutex_);
        // Record only appends, so the first inFlightCount_ entries are still the ones that were
        // sent.
        const size_t n = std::min(inFlightCount_, pending_.size());
        for (size_t i = 0; i < n; ++i) {
            sent_.push_back(std::move(pending_.front()));
            pending_.pop_front();
        }
        // Loaded events leave first. The inner min stops the unsigned count at 0: with 10 loaded
        // and 25 taken, it subtracts 10.
        loadedFromDisk_ -= std::min(loadedFromDisk_, n);
        takenSinceCompaction_ += n;
        // A long backlog is not rewritten after every batch: the ack file marks what was taken,
        // and the outbox is rewritten once it is empty or mostly taken.
        if (pending_.empty() || takenSinceCompaction_ >= kCompactAfterEvents)
            Compact();
        else if (n > 0)
            WriteAck(sent_.back()["id"].get<std::string>());
        if (failures_ > 0) Log::Info("Analytics: the collector answers again");
        failures_ = 0;
        nextAttempt_ = 0;
    } else {
        // The queue is left untouched, so the next attempt begins with the same events under the
        // same ids.
        ++failures_;
        const double wait = BackoffSeconds(failures_);
        nextAttempt_ = clock_->Now() + wait;
        // One line when the collector goes away, then one every ten failures.
        if (failures_ == 1 || failures_ % 10 == 0)
            Log::Warning("Analytics: collector " + collector_ + " did not take " + std::to_string(inFlightCount_) +
                         " event(s) (" +
                         (done->Error().empty() ? "HTTP " + std::to_string(done->Status()) : done->Error()) +
                         "); kept on disk, next try in " + std::to_string(static_cast<int>(wait)) + " s");
    }
    inFlightCount_ = 0;
}

// Grows the batch one event at a time, encoding the whole array anew each time because the limit
// applies to the finished URL. The queue keeps its own copies until Collect books the answer.
void AnalyticsLog::StartBatch(Http& http) {
    if (collector_.empty() || clock_->Now() < nextAttempt_) return;
    nlohmann::json batch = nlohmann::json::array();
    std::string url;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        // An address that already has a query gets the batch as a further parameter.
        const std::string base = collector_ + (collector_.find('?') == std::string::npos ? "?batch=" : "&batch=");
        for (const nlohmann::json& j : pending_) {
            if (batch.size() >= kMaxBatchEvents) break;
            batch.push_back(j);
            std::string candidate = base + PercentEncode(batch.dump());
            // The event that crosses the limit waits for the next batch. A single event over the
            // limit is sent alone, since holding it back would block everything behind it.
            if (candidate.size() > kMaxBatchUrlChars && batch.size() > 1) {
                batch.erase(batch.size() - 1);
                break;
            }
            url = std::move(candidate);
        }
    }
    // Collect removes this many events. The lock is released by now, so recording threads do not
    // wait for the request to be started.
    inFlightCount_ = batch.size();
    inFlight_ = http.Get(url);
}

}  // namespace platform
