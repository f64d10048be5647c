#pragma once
// A headless world with every component type registered and the game's services in the
// scene, as the start scene has them, plus a small test character. Header-only: only game
// test programs (which link the game) include it.
#include <string>

#include "app/RegisterComponents.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "content/VibrateController.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "flow/ScreenOptimizer.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "screens/UIManager.h"
#include "support/TestWorld.h"

namespace testing_support {

inline void RegisterEverything() { RegisterAllComponents(); }

class GameWorld : public TestWorld {
public:
    // With withPlayer false no character is made, and both player and run->player stay unset; a
    // test that needs one must add it and link it itself.
    explicit GameWorld(std::filesystem::path assetRoot = {}, bool withPlayer = true) : TestWorld(std::move(assetRoot)) {
        RegisterEverything();
        platform::Scene& s = GetScene();
        platform::SceneObject* services = s.CreateObject("Services");
        ui = services->AddComponent<UIManager>();
        resources = services->AddComponent<ResourceManager>();
        sound = services->AddComponent<SoundManager>();
        vib = services->AddComponent<VibrateController>();
        optimizer = services->AddComponent<ScreenOptimizer>();
        hub = services->AddComponent<CallbackManager>();
        state = services->AddComponent<GameState>();
        run = services->AddComponent<RunState>();
        game = services->AddComponent<GameManager>();
        // These links are made by hand, before the first frame, so the start hooks already find
        // them set.
        run->vib = platform::Ref<VibrateController>(vib);
        game->screenOptimizer = platform::Ref<ScreenOptimizer>(optimizer);
        platform::SceneObject* cam = s.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<platform::Camera>();
        if (withPlayer) {
            platform::SceneObject* character = s.CreateObject("Character");
            // The tag and the layer are set along with the collider and body, so code that looks
            // the character up by either one finds it.
            character->SetTag("Player");
            character->SetLayer(platform::Layers::PLAYER);
            auto* body = character->AddComponent<platform::RigidBody>();
            // A kinematic body is not moved by gravity or forces, so the character stays where the
            // test puts it.
            body->SetIsKinematic(true);
            character->AddComponent<platform::CapsuleCollider>();
            player = character->AddComponent<Player>();
            run->player = platform::Ref<Player>(player);
        }
        // Has to come last, so the services, camera and character all get their hooks in this same
        // frame.
        Frames(1);  // before-first-frame hooks: the record loads, the hub subscriptions are made
    }

    // SDKController's start sets the game's log switch from the application's build kind (off
    // in tests): each world puts back what it found, so a later test sees its warnings.
    ~GameWorld() { Vantor::isDebugBuild = debugLogWas_; }

    UIManager* ui = nullptr;
    ResourceManager* resources = nullptr;
    SoundManager* sound = nullptr;
    VibrateController* vib = nullptr;
    ScreenOptimizer* optimizer = nullptr;
    CallbackManager* hub = nullptr;
    GameState* state = nullptr;
    RunState* run = nullptr;
    GameManager* game = nullptr;
    // Null when the world was built without a character.
    Player* player = nullptr;

private:
    bool debugLogWas_ = Vantor::isDebugBuild;
};

}  // namespace testing_support
