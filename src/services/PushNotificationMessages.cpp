/*
 * Reads a reminder asset from a JSON file into the two text lists, which Fields names for the JSON
 * reader. A caller gets either a filled asset or nullptr, not a half-read one.
 */
#include "services/PushNotificationMessages.h"

#include <fstream>
#include <sstream>

#include "core/log/Vantor.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

void PushNotificationProperty::Fields(platform::FieldSink& f) {
    f("t", &PushNotificationProperty::t);
    f("b", &PushNotificationProperty::b);
}

std::shared_ptr<PushNotificationMessages> PushNotificationMessages::LoadResource(
    const std::filesystem::path& resourcesDir, const std::string& path) {
    std::ifstream in(resourcesDir / (path + ".json"), std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    // Told not to throw: malformed text gives a discarded value, which the next check turns into a
    // logged failure.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("pushNotificationProperty")) {
        Vantor::LogError("Notification messages " + path + ": not an object with \"pushNotificationProperty\"");
        return nullptr;
    }
    auto messages = std::make_shared<PushNotificationMessages>();
    std::string error;
    // The reader takes text, so the inner object is written out again before it is read into the
    // fields.
    if (!platform::FromJsonOverwrite(j["pushNotificationProperty"].dump(), messages->pushNotificationProperty,
                                     &error)) {
        Vantor::LogError("Notification messages " + path + ": " + error);
        return nullptr;
    }
    return messages;
}
