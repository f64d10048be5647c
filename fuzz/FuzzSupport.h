#pragma once
// Shared set-up of the fuzz targets: a quiet log, and a trap for a failed property check.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Drops log lines: fuzz inputs are bad content by design, and printing them is slow.
void QuietLog();

}  // namespace fuzz

// A property that must hold for every input; a failure is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
