#pragma once
// The cross-promotion list. The server answers with a bare JSON array of apps; it is parsed,
// then mapped (and cached) as the object {"apps": <the array>}.
#include <optional>
#include <string>
#include <vector>

#include "services/B_App.h"

struct B_Apps {
    std::vector<B_App> apps;

    static void Fields(platform::FieldSink& f);
    const std::vector<B_App>& Apps() const { return apps; }
    void SetApps(std::vector<B_App> v) { apps = std::move(v); }

    // The list in the server's answer, a JSON array (a leading byte-order mark is skipped);
    // `wrapped` gets the object form that is cached. Nothing (with `error` set) when the
    // answer is not such an array.
    static std::optional<B_Apps> FromAnswer(const std::string& answer, std::string* wrapped,
                                            std::string* error = nullptr);
    // The list in `wrapped`; nothing (with `error` set) when it is not such a list.
    static std::optional<B_Apps> FromWrapped(const std::string& wrapped, std::string* error = nullptr);
};
