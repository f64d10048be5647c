#pragma once
// Plain records to and from JSON text by field name, through the record's Fields() table.
// Missing members keep the record's defaults, unknown members are ignored, and members are
// written in declaration order. Include only in .cpp files (pulls in nlohmann/json).
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldCodec.h"

namespace platform {

template <class T>
std::string ToJson(const T& record) {
    nlohmann::ordered_json j;
    codec::Write(j, record);
    return j.dump();
}

// Overwrites the fields present in `text`. Returns false, with `error` set, when the text is
// not a JSON object or a member has the wrong type (other members are still applied).
template <class T>
bool FromJsonOverwrite(const std::string& text, T& record, std::string* error = nullptr) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = j.is_discarded() ? "not valid JSON" : "not a JSON object";
        return false;
    }
    bool ok = true;
    std::string bad;
    for (const FieldInfo& f : FieldsOf<T>()) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        if (!f.read(*it, &record, nullptr)) {
            ok = false;
            bad += (bad.empty() ? "" : ", ") + f.name;
        }
    }
    if (!ok && error) *error = "wrong type for " + bad;
    return ok;
}

}  // namespace platform
