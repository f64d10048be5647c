/*
 * Sends each log line to one place: the installed sink, or stderr when there is none. The level
 * functions all go through Write. LogCapture takes over the same sink slot while it lives and puts
 * the previous sink back when destroyed, so nested captures must end in reverse order.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex gMutex;
Log::Sink gSink;
bool gEchoInfo = true;
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    Sink sink;
    {
        std::lock_guard lock(gMutex);
        // Copied so that the sink runs without gMutex held; a sink that itself logs or calls
        // SetSink would otherwise lock the mutex twice.
        sink = gSink;
    }
    std::string line(text);
    if (sink) {
        sink(level, line);
        return;
    }
    if (level == LogLevel::Info && !gEchoInfo) return;
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(gMutex);
    Sink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

void Log::SetEchoInfo(bool on) {
    std::lock_guard lock(gMutex);
    gEchoInfo = on;
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, const std::string& text) {
        // Write calls the sink outside gMutex, so two threads may arrive here at once.
        std::lock_guard lock(mutex_);
        lines_.push_back({level, text});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace platform
