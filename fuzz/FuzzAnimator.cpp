// Animator controller: JSON text to a state machine, then played for a few frames on a small
// hierarchy with every parameter flipped, every state asked for by name and every layer
// weighted. Whatever the text, nothing crashes and every index the controller holds points
// inside its own lists.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/RegisterAnimation.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace {

// Built once and shared by all inputs. The folder is declared before the engine, so it exists when
// the config takes its paths and is removed only after the engine is gone.
struct World {
    fuzz::ScratchFolder folder{"animator", "Resources"};
    std::unique_ptr<Engine> engine;
    World() {
        fuzz::QuietLog();
        RegisterAnimationComponents();
        EngineConfig cfg;
        cfg.assetRoot = folder.root;
        cfg.dataDir = folder.root / "data";
        engine = std::make_unique<Engine>(cfg);
    }
};

void CheckIndices(const AnimatorController& c) {
    // Sizes are cast to int because the indices may be -1, which an unsigned comparison would turn
    // into a huge number.
    const int params = static_cast<int>(c.Parameters().size());
    const int clips = static_cast<int>(c.Clips().size());
    for (const AnimatorLayer& layer : c.Layers()) {
        const int states = static_cast<int>(layer.states.size());
        // A layer without states must hold exactly -1; with three states only 0 to 2 pass.
        FUZZ_CHECK(states == 0 ? layer.defaultState == -1 : (layer.defaultState >= 0 && layer.defaultState < states));
        // -1 passes as well, so with two clips the range is -1 to 1.
        for (const AnimatorState& s : layer.states) FUZZ_CHECK(s.clip >= -1 && s.clip < clips);
        for (const AnimatorTransition& t : layer.transitions) {
            // Only the source may be the any-state marker. The target must be a real state, so a
            // layer without states fails on any transition.
            FUZZ_CHECK(t.from == AnimatorTransition::ANY_STATE || (t.from >= 0 && t.from < states));
            FUZZ_CHECK(t.to >= 0 && t.to < states);
            for (const AnimatorCondition& cond : t.conditions)
                FUZZ_CHECK(cond.parameter >= 0 && cond.parameter < params);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<AnimatorController> controller = AnimatorController::FromJson(text, "fuzz");
    // Refused text ends here, before any object is added to the shared scene.
    if (!controller) return 0;
    CheckIndices(*controller);

    Scene& scene = world.engine->GetScene();
    SceneObject* root = scene.CreateObject("Figure");
    SceneObject* body = scene.CreateObject("Body");
    body->GetTransform().SetParent(&root->GetTransform(), false);
    SceneObject* arm = scene.CreateObject("Arm");
    arm->GetTransform().SetParent(&body->GetTransform(), false);
    auto* animator = root->AddComponent<Animator>();
    animator->controller = controller;
    // One frame runs on the parameters' defaults before they are flipped.
    world.engine->RunFrames(1);
    // The list is not filtered by type, so SetBool is also asked for parameters that are not
    // switches.
    for (const AnimatorParameter& p : controller->Parameters()) animator->SetBool(p.name, !p.defaultBool);
    world.engine->RunFrames(2);
    for (size_t l = 0; l < controller->Layers().size(); ++l) {
        const AnimatorLayer& layer = controller->Layers()[l];
        animator->SetLayerWeight(static_cast<int>(l), 0.5f);
        // No frame runs between these calls; the requests pile up until the three frames below.
        for (const AnimatorState& s : layer.states) animator->Play(s.name, static_cast<int>(l));
    }
    animator->SetLookAtPosition(Vec3(1.0f, 2.0f, 3.0f));
    animator->SetLookAtWeight(1);
    world.engine->RunFrames(3);
    // The engine outlives this input, so the figure must go before the next one builds its own.
    scene.Destroy(root);
    world.engine->RunFrames(1);
    return 0;
}
