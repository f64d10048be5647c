#pragma once
// Builds the character of an outfit: destroys the character in play with its weapon set,
// clones "Prefabs/Player/<outfit>", and hands the new one to the run, the follow camera and,
// outside a run, the stage's start point. The new character asks for its saved weapon itself
// when it starts.
#include <string>

#include "core/SceneSingleton.h"
#include "platform/loop/Task.h"
#include "platform/scene/Object.h"

namespace platform {
class SceneObject;
}

class OutfitChanger : public SceneSingleton<OutfitChanger> {
public:
    static constexpr const char* DEFAULT_OUTFIT = "A001";  // built when the asked-for outfit has no template

    platform::Ref<platform::SceneObject> playerGO;  // the root of the character built last

    // inGame: keep the character where the run has it instead of moving it to the start point.
    // facingShop: the shop is open, so the new character turns to face it without looking
    // around.
    void ChangeOutfit(const std::string& outfitName, bool inGame, bool facingShop = false);

private:
    platform::Task WaitTask();
    platform::Task HideWithoutStageTask();
};
