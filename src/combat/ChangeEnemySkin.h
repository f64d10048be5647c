#pragma once
// Dresses an enemy in one of its materials, drawn at random each time the object turns on.
#include <memory>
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

    static void Fields(platform::FieldSink& f);
    void OnEnable() override;
};
