#pragma once
// The cross-promotion list. The server answers with a bare JSON array of apps; it is mapped
// (and cached) wrapped as {"apps": <answer>}.
#include <optional>
#include <string>
#include <vector>

#include "services/B_App.h"

struct B_Apps {
    std::vector<B_App> apps;

    static void Fields(platform::FieldSink& f);
    const std::vector<B_App>& Apps() const { return apps; }
    void SetApps(std::vector<B_App> v) { apps = std::move(v); }

    // "{\"apps\":" + answer + "}".
    static std::string Wrap(const std::string& answer);
    // The list in `wrapped`; nothing (with `error` set) when it is not such a list.
    static std::optional<B_Apps> FromWrapped(const std::string& wrapped, std::string* error = nullptr);
};
