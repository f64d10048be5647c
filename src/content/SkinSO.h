/*
 * Defines the record for one purchasable item and the resource that carries it.
 * SkinSO::LoadResource fills skinProperty through SkinProperty::Fields, and
 * ResourceManager::Preload collects the results as shared pointers.
 */
#pragma once
// The skin catalogue: one SkinSO data asset per outfit or weapon, under
// "Prefabs/UI/SkinProperty" (Resources/Prefabs/UI/SkinProperty/<name>.json).
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Skin.h"
#include "platform/io/Resource.h"

namespace platform {
class FieldSink;
class Template;
class Texture;
template <class E>
struct EnumNames;
}  // namespace platform

struct SkinProperty {
    std::string id;
    std::shared_ptr<platform::Template> skinObj;
    int price = 0;
    int max_ammo = 0;
    int damage = 0;
    std::shared_ptr<platform::Texture> icon;
    SKIN skinType = SKIN::Outfit;

    static void Fields(platform::FieldSink& f);
    const std::string& Id() const { return id; }
    int Price() const { return price; }
    int MaxAmmo() const { return max_ammo; }
    int Damage() const { return damage; }
    SKIN SkinType() const { return skinType; }
};

class SkinSO : public platform::Resource {
public:
    SkinProperty skinProperty;
    // path is relative to resourcesDir and has no extension: "a/b" reads "a/b.json". Returns
    // nullptr for a file that is no catalogue entry, so callers must check.
    static std::shared_ptr<SkinSO> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
};
