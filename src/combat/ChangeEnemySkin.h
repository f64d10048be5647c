#pragma once
// Dresses an enemy in one of its materials, drawn at random each time the object turns on. With
// a "section" only that section of the renderer's model takes the material's colour (a body of
// one skinned mesh keeps its face and boots); without one the material replaces the renderer's.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class Material;
class Renderer;
}  // namespace platform

class ChangeEnemySkin : public platform::Component {
public:
    platform::Ref<platform::Renderer> render;
    std::vector<std::shared_ptr<platform::Material>> skins;
    std::string section;

    static void Fields(platform::FieldSink& f);
    void OnEnable() override;
};
