#pragma once
// Shared set-up of the fuzz targets: a quiet log, and a trap for a failed property check.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// Drops log lines: fuzz inputs are bad content by design, and printing them is slow.
void QuietLog();

// A folder of the target's own under the temporary folder ("slowfire-fuzz-<name>-<pid>"),
// created with `subfolder` inside and removed with the object.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name, const std::string& subfolder = "");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path root;
};

}  // namespace fuzz

// A property that must hold for every input; a failure is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
