/*
 * Loads the reminder texts from a JSON file in two stages, first checking the outer object and
 * then mapping its one member onto the title and body lists.
 */
#include "services/PushNotificationMessages.h"

#include "core/log/Vantor.h"
#include "platform/io/SafeFile.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

void PushNotificationProperty::Fields(platform::FieldSink& f) {
    f("t", &PushNotificationProperty::t);
    f("b", &PushNotificationProperty::b);
}

// `path` is relative to `resourcesDir` and carries no extension, as ".json" is added here. Each
// failure gives nullptr, so callers never receive a partly filled asset.
std::shared_ptr<PushNotificationMessages> PushNotificationMessages::LoadResource(
    const std::filesystem::path& resourcesDir, const std::string& path) {
    std::optional<std::string> text =
        platform::ReadRegularFile(resourcesDir / (path + ".json"), "Notification messages");
    if (!text) return nullptr;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("pushNotificationProperty")) {
        Vantor::LogError("Notification messages " + path + ": not an object with \"pushNotificationProperty\"");
        return nullptr;
    }
    auto messages = std::make_shared<PushNotificationMessages>();
    std::string error;
    // The mapper takes text, so the inner object is serialised again before it is read.
    if (!platform::FromJsonOverwrite(j["pushNotificationProperty"].dump(), messages->pushNotificationProperty,
                                     &error)) {
        Vantor::LogError("Notification messages " + path + ": " + error);
        return nullptr;
    }
    return messages;
}
