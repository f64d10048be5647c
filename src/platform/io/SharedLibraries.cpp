/*
 * Opens a list of shared libraries and looks up functions in them by name, stopping at the first
 * failure and returning its reason as text. All libraries are opened before any lookup, so a
 * lookup can refer to any of them by index. The browser build always reports failure.
 */
#include "platform/io/SharedLibraries.h"

#include <algorithm>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace platform {

std::string OpenSharedFunctions(std::span<const char* const> sonames, std::span<const SharedFunction> wanted,
                                std::span<void*> found) {
    std::fill(found.begin(), found.end(), nullptr);
#ifdef __EMSCRIPTEN__
    (void)wanted;
    return std::string(sonames.empty() ? "a library" : sonames[0]) + " cannot be opened in the browser build";
#else
    std::vector<void*> handles(sonames.size());
    for (size_t i = 0; i < sonames.size(); ++i) {
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails this call
        // instead of a later use.
        handles[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            return std::string(sonames[i]) + " cannot be opened (" + (why ? why : "not found") + ")";
        }
    }
    for (size_t f = 0; f < wanted.size() && f < found.size(); ++f) {
        found[f] = dlsym(handles[wanted[f].library], wanted[f].name);
        if (!found[f]) {
            // Clears functions found earlier, so a caller cannot end up with a partial set.
            std::fill(found.begin(), found.end(), nullptr);
            return std::string(sonames[wanted[f].library]) + " has no " + wanted[f].name;
        }
    }
    return "";
#endif
}

}  // namespace platform
