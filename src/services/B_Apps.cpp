/*
 * Wraps the server's bare array in an object, giving the field mapping a key to bind, and parses
 * that form.
 */
#include "services/B_Apps.h"

#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

void B_Apps::Fields(platform::FieldSink& f) { f("apps", &B_Apps::apps); }

// Does not check `answer`; malformed text surfaces in FromWrapped.
std::string B_Apps::Wrap(const std::string& answer) { return "{\"apps\":" + answer + "}"; }

std::optional<B_Apps> B_Apps::FromWrapped(const std::string& wrapped, std::string* error) {
    B_Apps list;
    if (!platform::FromJsonOverwrite(wrapped, list, error)) return std::nullopt;
    return list;
}
