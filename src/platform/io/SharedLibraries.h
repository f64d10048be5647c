#pragma once
// Shared libraries opened at run time rather than linked, for features that pull in many more
// libraries than they use and that most runs never reach: every start would otherwise map and
// relocate them.
#include <cstddef>
#include <span>
#include <string>

namespace platform {

// A function to find: the index of its library in the list of sonames, and its name.
struct SharedFunction {
    size_t library;
    const char* name;
};

// Opens each of `sonames` in order and finds each of `wanted` into the same place of `found`.
// Whatever opens stays open for the run, even when a later library or a function is missing: a
// library's own set-up is not undone by closing it. Returns "" when all are there, else why not
// ("<soname> cannot be opened (<the loader's reason>)" or "<soname> has no <function>"), with
// `found` then all null.
std::string OpenSharedFunctions(std::span<const char* const> sonames, std::span<const SharedFunction> wanted,
                                std::span<void*> found);

}  // namespace platform
