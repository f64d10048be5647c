#pragma once
// A stored object tree loaded from JSON under Resources/ ("Prefabs/Enemy" reads
// Resources/Prefabs/Enemy.json) and cloned into the scene with Instantiate. The stored tree
// lives outside the scene: no hooks run on it.
//
// Form: {"name", "tag", "layer" (name or number), "active", "position", "rotation" (Euler
// degrees), "scale", "components": [{"type": "Name", "enabled": bool, <fields>...}],
// "children": [...]}. A node with "template": "Other/Path" starts as a copy of that template;
// its other keys then override (children and components are appended).
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/io/Resource.h"
#include "platform/scene/SceneObject.h"

namespace platform {

class Template : public Resource {
public:
    SceneObject* Root() const { return root_.get(); }

    static std::shared_ptr<Template> LoadResource(const std::filesystem::path& resourcesDir, const std::string& path);
    // Builds a template from JSON text; `where` names it in log lines. nullptr (logged) when
    // the text is not a template.
    static std::shared_ptr<Template> FromJson(const std::string& text, const std::string& where);
    static std::shared_ptr<Template> FromJson(const nlohmann::json& json, const std::string& where);

private:
    std::unique_ptr<SceneObject> root_;
};

}  // namespace platform
