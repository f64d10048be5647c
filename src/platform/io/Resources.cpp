/*
 * Turns resource paths into file lookups and manages how long cached assets and pending load
 * requests live. Listing cleans the folder path, refuses one that leaves the root, then walks the
 * disk and gives back extensionless paths that Load can take as keys. Async requests have loaded
 * their asset already; BeginFrame just decides when they read as done.
 */
#include "platform/io/Resources.h"

#include <algorithm>
#include <cstdint>

namespace platform {

Resources::Resources(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {}

std::string Resources::Normalise(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && (p.back() == '/' || p.back() == ' ')) p.pop_back();
    size_t start = 0;
    while (start < p.size() && p[start] == ' ') ++start;
    return p.substr(start);
}

bool Resources::IsSafe(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    size_t i = 0;
    // Compares whole segments, so "a/../b" is refused while "a..b" passes. The bound is inclusive
    // so that an empty last segment is handled before i steps past the end.
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        if (p.compare(i, j - i, "..") == 0) return false;
        i = j + 1;
    }
    return true;
}

std::vector<std::string> Resources::ListUnder(const std::string& folder) const {
    std::vector<std::string> out;
    std::string f = Normalise(folder);
    if (!f.empty() && !IsSafe(f)) return out;
    std::filesystem::path dir = ResourcesDir() / f;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::filesystem::path rel = std::filesystem::relative(it->path(), ResourcesDir(), ec);
        std::string s = rel.generic_string();
        // Strip every extension: "Prefabs/A.controller.json" -> "Prefabs/A".
        size_t slash = s.rfind('/');
        // The search starts after the last slash, so a dot in a folder name such as "v1.2/A.json"
        // does not cut the path there.
        size_t dot = s.find('.', slash == std::string::npos ? 0 : slash + 1);
        if (dot != std::string::npos) s = s.substr(0, dot);
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    // "A.json" and "A.png" both strip to "A", so one path can turn up twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

size_t Resources::ReleaseUnused() {
    size_t released = 0;
    // An asset may hold another (a template its base): freeing one can free the next.
    for (size_t before = SIZE_MAX; before != released;) {
        before = released;
        // A count of 1 means the cache is the sole owner. Passes repeat until one frees nothing.
        released += std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    return released;
}

void Resources::BeginFrame(uint64_t frame) {
    currentFrame_ = frame;
    for (size_t i = 0; i < pendingAsync_.size();) {
        // A request made in frame 7 finishes at BeginFrame(8). The two vectors are parallel, so
        // both erase the same index, and i stays put because the next entry moves into it.
        if (readyAfter_[i] < frame) {
            pendingAsync_[i]->Finish();
            pendingAsync_.erase(pendingAsync_.begin() + static_cast<long>(i));
            readyAfter_.erase(readyAfter_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace platform
