/*
 * Reads one catalogue entry from a JSON file into a SkinSO. LoadResource narrows step by step:
 * readable file, valid JSON object, a "skinProperty" member, then fields that fit
 * SkinProperty::Fields. A failure at any step gives nullptr, so a caller gets either a filled
 * entry or none.
 */
#include "content/SkinSO.h"

#include "core/log/Vantor.h"
#include "platform/io/SafeFile.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"
#include "platform/scene/Template.h"

void SkinProperty::Fields(platform::FieldSink& f) {
    f("id", &SkinProperty::id);
    f("skinObj", &SkinProperty::skinObj);
    f("price", &SkinProperty::price);
    f("max_ammo", &SkinProperty::max_ammo);
    f("damage", &SkinProperty::damage);
    f("icon", &SkinProperty::icon);
    f("skinType", &SkinProperty::skinType);
}

std::shared_ptr<SkinSO> SkinSO::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::optional<std::string> text = platform::ReadRegularFile(resourcesDir / (path + ".json"), "Catalogue entry");
    if (!text) return nullptr;
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    // Only catalogue entries: other JSON assets in the folder are not ours.
    if (j.is_discarded() || !j.is_object() || !j.contains("skinProperty")) return nullptr;
    auto so = std::make_shared<SkinSO>();
    std::string error;
    if (!platform::FromJsonOverwrite(j["skinProperty"].dump(), so->skinProperty, &error)) {
        // Past the key test the file claims to be an entry, so bad fields are logged.
        Vantor::LogError("Catalogue entry " + path + ": " + error);
        return nullptr;
    }
    return so;
}
