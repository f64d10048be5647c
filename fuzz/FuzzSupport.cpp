/*
 * Log silencing that lasts for the process, and a scratch folder whose constructor makes the tree
 * and whose destructor deletes it.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/log/Log.h"

namespace fuzz {

void QuietLog() {
    // FUZZ_LOG=1 shows the lines when a finding is being looked at.
    if (const char* show = std::getenv("FUZZ_LOG"); show && *show == '1') return;
    platform::Log::SetSink([](platform::LogLevel, const std::string&) {});
}

ScratchFolder::ScratchFolder(const std::string& name, const std::string& subfolder)
    : root(std::filesystem::temp_directory_path() / ("slowfire-fuzz-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root / subfolder);
}

ScratchFolder::~ScratchFolder() {
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the process.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace fuzz
