/*
 * Wraps the server's array in an object so that one mapping routine, FromWrapped, reads both a
 * fresh answer and the cached text.
 */
#include "services/B_Apps.h"

#include <nlohmann/json.hpp>

#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

void B_Apps::Fields(platform::FieldSink& f) { f("apps", &B_Apps::apps); }

std::optional<B_Apps> B_Apps::FromAnswer(const std::string& answer, std::string* wrapped, std::string* error) {
    // Ordered, so the cache keeps the server's order of keys.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(answer, nullptr, false);
    if (list.is_discarded() || !list.is_array()) {
        if (error) *error = list.is_discarded() ? "not valid JSON" : "not a JSON array";
        return std::nullopt;
    }
    // The answer [{"Title":"A"}] becomes {"apps":[{"Title":"A"}]}, the shape that Fields maps.
    const std::string text = nlohmann::ordered_json{{"apps", std::move(list)}}.dump();
    std::optional<B_Apps> apps = FromWrapped(text, error);
    // Written only after the mapping succeeded, so a failed answer leaves the caller's string as
    // it was.
    if (apps && wrapped) *wrapped = text;
    return apps;
}

std::optional<B_Apps> B_Apps::FromWrapped(const std::string& wrapped, std::string* error) {
    B_Apps list;
    if (!platform::FromJsonOverwrite(wrapped, list, error)) return std::nullopt;
    return list;
}
