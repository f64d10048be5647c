/*
 * Turns the text of a stage file into scene objects under a given root, then stands the character
 * at the stage's start point. GameManager's loader calls Read first, Place for the records in
 * turn, then Root and StandCharacter. The E_Environment that Read returns is shared state: Place
 * looks up keys in its dicts, rewrites its records and appends to its reset list. Failures are
 * logged and come back as null or false, leaving the caller to go on or hide the character.
 */
#include "flow/StageBuilder.h"

#include "combat/Player.h"
#include "core/log/Vantor.h"
#include "platform/io/Resources.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"

using namespace platform;

namespace {
// Stage files store positions, Euler angles and scales as integers times this.
constexpr float STORED_SCALE = 1000.0f;

E_Vector Unscaled(const E_Vector& v) { return {v.x / STORED_SCALE, v.y / STORED_SCALE, v.z / STORED_SCALE}; }
}  // namespace

std::shared_ptr<E_Environment> StageBuilder::Read(const std::string& text, const std::string& file) {
    // The parsed form takes many times the text's size, so a huge file is refused unread.
    if (text.size() > MAX_FILE_BYTES) {
        Vantor::LogError("Stage file " + file + " is " + std::to_string(text.size()) + " bytes, more than the " +
                         std::to_string(MAX_FILE_BYTES) + " a stage may have; not loaded");
        return nullptr;
    }
    std::shared_ptr<E_Environment> env = E_Environment::Parse(text, file);
    if (!env) return env;
    // The cut comes before FillDicts, so the tables are filled with the list already at its final
    // length.
    if (env->objs.size() > MAX_OBJECTS) {
        Vantor::LogError("Stage file " + file + " has " + std::to_string(env->objs.size()) +
                         " objects; only the first " + std::to_string(MAX_OBJECTS) + " are placed");
        env->objs.resize(MAX_OBJECTS);
    }
    env->FillDicts(file);
    return env;
}

// Converts `o` in place, so call it once per record: a stored 1500 becomes 1.5, and a second call
// would make it 0.0015. A null return leaves the record unconverted and adds nothing to env.reset.
SceneObject* StageBuilder::Place(Scene& scene, Resources& resources, E_Environment& env, E_Object& o, int index,
                                 SceneObject& root, const std::string& file) {
    auto key = env.dicts.find(o.k);
    if (key == env.dicts.end()) {
        Vantor::LogError(file + ": object " + std::to_string(index) + " has key " + std::to_string(o.k) +
                         ", which the key table does not name; skipped");
        return nullptr;
    }
    const std::string path = TrimBlanks(key->second);
    auto tmpl = resources.Load<Template>(path);
    SceneObject* clone = tmpl && tmpl->Root() ? scene.Instantiate(*tmpl) : nullptr;
    if (!clone) {
        Vantor::LogError(file + ": object " + std::to_string(index) + " names \"" + path +
                         "\", which is no template; skipped");
        return nullptr;
    }
    clone->GetTransform().SetParent(&root.GetTransform(), true);
    o.p = Unscaled(o.p);
    o.r = Unscaled(o.r);
    o.s = Unscaled(o.s);
    clone->GetTransform().SetLocalPosition(o.p.ToVec3());
    clone->GetTransform().SetEulerAngles(o.r.ToVec3());
    clone->GetTransform().SetLocalScale(o.s.ToVec3());
    // Runs after the placement above, so the reset records hold the placed pose, not the
    // template's.
    for (Transform* t : clone->GetComponentsInChildren<Transform>()) {
        E_Reset r{t->Position(), t->EulerAngles(), t->LocalScale()};
        env.reset.emplace_back(Ref<SceneObject>(&t->GetSceneObject()), r);
    }
    return clone;
}

Commanders* StageBuilder::Root(SceneObject& root, const std::string& file) {
    Commanders* stage = root.GetComponentInChildren<Commanders>();
    if (!stage) Vantor::LogError(file + ": the stage has no Commanders; the character is not placed");
    return stage;
}

bool StageBuilder::StandCharacter(Player& p, Commanders& stage, const std::string& file) {
    Commander* stand = stage.agentStand.Get();
    // Returning before SetActive leaves the character hidden, as BeginStageLoad left it.
    if (!stand) {
        Vantor::LogError(file + ": the stage root has no agentStand; the character is not placed");
        return false;
    }
    // Undoes BeginStageLoad, which deactivated the character and switched its gravity off for the
    // load.
    p.GetSceneObject().SetActive(true);
    p.GetTransform().SetPosition(stand->GetTransform().LocalPosition());
    if (p.rb) p.rb->SetUseGravity(true);
    // A lost run leaves the character lying where it fell; the new stage gets it standing.
    p.StandForNewRun();
    p.isBossKilled = false;
    p.isFlip = false;
    p.isBoss = false;
    return true;
}
