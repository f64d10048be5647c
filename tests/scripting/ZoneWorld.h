/*
 * Sets up its files before its objects: one base class fills a temporary resource root, and the
 * world derived from it starts on that root and then assembles the hero in its constructor. The
 * parts are wired by hand, with single frames stepped between stages, so the order of the
 * constructor's statements matters. Tests then create zones in the same scene and fire them by
 * passing the hero's collider straight to the trigger handlers, without moving anything or waiting
 * for a physics contact.
 */
#pragma once
// A game world for trigger-zone tests: a small character with a test animation controller
// (the parameters and states the commands name, and a "Hand" layer), a weapon set, and the
// zone helpers. Assets live in a temporary root holding copies of the effects the zones use.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "combat/Weapons.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/io/Resources.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "support/GameWorld.h"

namespace testing_support {

// A base class and not a member, because bases are built in the order they are listed: placed
// before GameWorld, it has the files written by the time Root() is passed on. Destruction runs the
// other way, so the directory outlasts the GameWorld that uses it.
class ZoneAssets {
protected:
    ZoneAssets() {
        namespace fs = std::filesystem;
        const fs::path repo = SLOWFIRE_SOURCE_ASSETS;
        const fs::path res = dir_.Path() / "Resources";
        fs::create_directories(res / "Animators");
        fs::create_directories(res / "Prefabs/VFX");
        fs::create_directories(res / "Prefabs/Vehicles");
        fs::copy_file(repo / "Resources/Prefabs/VFX/CartoonyBodySlam.json", res / "Prefabs/VFX/CartoonyBodySlam.json");
        fs::create_directories(res / "Models");
        // These are copied where the source tree has them, while the effect above is required:
        // copy_file throws when its source is missing, and the world is then not built.
        for (const char* p :
             {"Prefabs/Vehicles/Car.json", "Animators/Car.controller.json", "Models/Car.glb", "Models/Palette.png"})
            if (fs::exists(repo / "Resources" / p)) fs::copy_file(repo / "Resources" / p, res / p);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the animator controller is loaded from the file.
        std::ofstream(res / "Animators/TestHero.controller.json") << R"({
          "parameters": [{"name": "IsIdle"}, {"name": "IsJump"}, {"name": "IsReload"}, {"name": "IsBackflip"},
                         {"name": "IsFrontflip"}, {"name": "IsSlide_Front"}, {"name": "IsCar"}],
          "clips": {"Still": {"duration": 1, "loop": true, "curves": []}},
          "layers": [
            {"name": "Base", "defaultState": "IDLE", "states": [
              {"name": "IDLE", "clip": "Still"}, {"name": "RUN", "clip": "Still"},
              {"name": "WIN", "clip": "Still"}, {"name": "CAR_SHOOT", "clip": "Still"}]},
            {"name": "Hand", "weight": 0, "states": [{"name": "Aim", "clip": "Still"}]}]})";
    }
    std::filesystem::path Root() const { return dir_.Path(); }

private:
    TempDir dir_;
};

class ZoneWorld : private ZoneAssets, public GameWorld {
public:
    ZoneWorld() : ZoneAssets(), GameWorld(Root(), false) {
        platform::Scene& s = GetScene();
        platform::SceneObject* o = s.CreateObject("Hero");
        o->SetTag("Player");
        o->SetLayer(platform::Layers::PLAYER);
        o->GetTransform().SetEulerAngles(platform::Vec3(0, 90, 0));
        auto* body = o->AddComponent<platform::RigidBody>();
        body->SetIsKinematic(true);
        heroCollider = o->AddComponent<platform::CapsuleCollider>();
        auto* anim = o->AddComponent<platform::Animator>();
        anim->controller = GetEngine().GetResources().Load<platform::AnimatorController>("Animators/TestHero");
        platform::SceneObject* dir = s.CreateObject("Direction");
        std::vector<platform::Ref<platform::ParticleSystem>> dust;
        for (const char* n : {"DustA", "DustB"}) {
            platform::SceneObject* d = s.CreateObject(n, &o->GetTransform());
            auto* ps = d->AddComponent<platform::ParticleSystem>();
            ps->playOnAwake = false;
            dust.emplace_back(ps);
        }
        hero = o->AddComponent<Player>();
        hero->animator = platform::Ref<platform::Animator>(anim);
        hero->direction = platform::Ref<platform::SceneObject>(dir);
        hero->dustRunning = dust;
        // Set before the first frame, so that code running in that frame finds the hero's
        // references filled. The weapons are the exception and follow after it.
        run->player = platform::Ref<Player>(hero);
        Frames(1);
        platform::SceneObject* set = s.CreateObject("Set", &o->GetTransform());
        weapons = set->AddComponent<Weapons>();
        // Changed before the second frame, which is the first one the weapon set goes through.
        weapons->MAX_AMMO = 6;
        hero->weapons = platform::Ref<Weapons>(weapons);
        Frames(1);
    }

    // No frame is stepped here; a test that needs one between creating the zone and entering it
    // has to step it.
    Commander* Zone(std::vector<Command> commands, float timeSlowDown) {
        platform::SceneObject* z = GetScene().CreateObject("Zone");
        auto* c = z->AddComponent<Commander>();
        c->commands = std::move(commands);
        c->timeSlowDown = timeSlowDown;
        return c;
    }
    void Enter(Commander* zone) { zone->OnTriggerEnter(*heroCollider); }
    void Exit(Commander* zone) { zone->OnTriggerExit(*heroCollider); }

    Player* hero = nullptr;
    Weapons* weapons = nullptr;
    platform::Collider* heroCollider = nullptr;
};

}  // namespace testing_support
