/*
 * Lists the fields a material is read by, looks up and sets per-section colours, and loads a
 * material from a model or a JSON file. LoadResource walks the same field list that Fields
 * declares, so a field left out there is not read from the file.
 */
#include "platform/render/Material.h"

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Material::Fields(FieldSink& f) {
    f("color", &Material::color);
    f("texture", &Material::texture);
    f("emissive", &Material::emissive);
    f("transparent", &Material::transparent);
    f("alphaCutoff", &Material::alphaCutoff);
    f("doubleSided", &Material::doubleSided);
    f("emissiveTexture", &Material::emissiveTexture);
    f("metallic", &Material::metallic);
    f("roughness", &Material::roughness);
    f("fromModel", &Material::fromModel);
    f("sections", &Material::sections);
}

void SectionColor::Fields(FieldSink& f) {
    f("name", &SectionColor::name);
    f("color", &SectionColor::color);
}

const Color* Material::SectionColorOf(const std::string& name) const {
    // The first match wins, and the pointer leads into the vector, so it must not be kept across a
    // change to sections.
    for (const SectionColor& s : sections)
        if (s.name == name) return &s.color;
    return nullptr;
}

void Material::SetSectionColor(const std::string& name, Color c) {
    for (SectionColor& s : sections)
        if (s.name == name) {
            s.color = c;
            return;
        }
    sections.push_back({name, c});
}

std::shared_ptr<Material> Material::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    // Model paths branch off before ".json" is appended.
    if (std::string file, part; GltfModel::SplitPath(path, file, part))
        return GltfModel::LoadMaterial(resourcesDir, path);
    const std::filesystem::path file = resourcesDir / (path + ".json");
    std::optional<std::string> text = ReadRegularFile(file, "Material");
    if (!text) return nullptr;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("Material: " + file.string() + " is not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (const FieldInfo& field : FieldsOf<Material>()) {
        auto it = j.find(field.name);
        // An absent key keeps the member's default; a bad value is logged and the remaining fields
        // are still read.
        if (it != j.end() && !field.read(*it, m.get(), nullptr))
            Log::Error("Material: " + file.string() + ": bad value for \"" + field.name + "\"");
    }
    return m;
}

}  // namespace platform
