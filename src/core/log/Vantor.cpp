/*
 * Passes log text to the platform log, mapping level 0 to Info, 1 to Warning and any other to
 * Error.
 */
#include "core/log/Vantor.h"

#include "platform/log/Log.h"

namespace vantor_detail {
void Write(int level, const std::string& text) {
    platform::Log::Write(level == 0   ? platform::LogLevel::Info
                         : level == 1 ? platform::LogLevel::Warning
                                      : platform::LogLevel::Error,
                         text);
}
}  // namespace vantor_detail
