#pragma once
// The stage root: the start point, whether the stage ends with the airdrop offer, the stage's
// post-processing look. Before its first frame it hides the plain renderers of its hierarchy
// (skinned meshes, the objects named "EnemyGun" and "Car", and the enemies' health bars stay
// visible).
#include <array>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class PostProcessProfile;
class Renderer;
template <class E>
struct EnumNames;
}  // namespace platform

class Commander;

enum class WEATHER { Sun, Rainy };

template <>
struct platform::EnumNames<WEATHER> {
    static constexpr std::array<const char*, 2> names{"Sun", "Rainy"};
};
static_assert(platform::EnumNames<WEATHER>::names.size() == static_cast<size_t>(WEATHER::Rainy) + 1);

class Commanders : public platform::Component {
public:
    std::vector<platform::Ref<platform::Renderer>> renderers;
    platform::Ref<Commander> agentStand;
    bool inGameShop = false;
    std::shared_ptr<platform::PostProcessProfile> postProcessProfile;
    WEATHER weather = WEATHER::Sun;

    static void Fields(platform::FieldSink& f);
    void Start() override;
};
