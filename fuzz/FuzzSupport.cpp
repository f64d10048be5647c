#include "FuzzSupport.h"

#include <cstdlib>

#include "platform/log/Log.h"

namespace fuzz {

void QuietLog() {
    // FUZZ_LOG=1 shows the lines when a finding is being looked at.
    if (const char* show = std::getenv("FUZZ_LOG"); show && *show == '1') return;
    platform::Log::SetSink([](platform::LogLevel, const std::string&) {});
}

}  // namespace fuzz
