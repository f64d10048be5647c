/*
 * Checks a stage in two passes: first the raw JSON, for unknown keys and bad numbers, then the
 * objects StageBuilder creates from the same text in an engine made for that one check. What the
 * builder logs on the way is turned into faults, and the placed hierarchy is then walked for
 * placement, route, command and enemy faults. A Checker gathers the faults of one text and
 * remembers which entry each placed clone came from, so building has to come before the hierarchy
 * checks. The static functions at the end wrap it for a text, a file, and a list of files with a
 * printed summary.
 */
#include "flow/StageCheck.h"

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "combat/Enemy.h"
#include "combat/MetaTarget.h"
#include "core/StageFile.h"
#include "flow/StageBuilder.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "scripting/Command.h"
#include "scripting/Commander.h"
#include "scripting/Commanders.h"
#include "scripting/VehicleCar.h"

using namespace platform;
using nlohmann::json;

namespace {

// A value beyond the name table gives "?", so a command of an unknown kind can still be named in a
// fault message.
const char* KindName(ANIM_COMMAND k) {
    const size_t i = static_cast<size_t>(k);
    const auto& names = EnumNames<ANIM_COMMAND>::names;
    return i < names.size() ? names[i] : "?";
}

// The kinds whose destination is a landing point: CheckCommand requires one and compares its x
// with that of the zone.
bool IsLeap(ANIM_COMMAND k) {
    return k == ANIM_COMMAND::JUMP || k == ANIM_COMMAND::FRONTFLIP || k == ANIM_COMMAND::BACKFLIP;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Good for one text only: Run moves the faults out, and entries_ points at objects of an engine
// that ends with Build.
class Checker {
public:
    Checker(const std::filesystem::path& assetRoot, std::string file) : assetRoot_(assetRoot), file_(std::move(file)) {}

    std::vector<StageFault> Run(const std::string& text) {
        // The last argument turns parse exceptions off, so broken text comes back as a discarded
        // value and becomes a single fault instead of a throw.
        const json j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Add(0, "not a JSON stage record");
            return std::move(faults_);
        }
        CheckRecordKeys(j);
        // Build reads the text again through StageBuilder whatever the key check found, so an
        // unknown key does not hide the faults of the built stage.
        Build(text);
        return std::move(faults_);
    }

private:
    void Add(int entry, std::string message) { faults_.push_back({file_, entry, std::move(message)}); }

    // The stored record itself: its keys and the numbers of each object.
    void CheckRecordKeys(const json& j) {
        static const std::set<std::string> top{"l", "objs", "ds"}, object{"k", "p", "s", "r"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!top.count(it.key())) Add(0, "unknown key \"" + it.key() + "\"");
        // Without the array there are no entries to number, so only the key check ends here; Run
        // still goes on to Build.
        const auto objs = j.find("objs");
        if (objs == j.end() || !objs->is_array()) {
            Add(0, "no \"objs\" array of stage objects");
            return;
        }
        for (size_t i = 0; i < objs->size(); ++i) {
            // Counted from 1, as StageBuilder::Place expects; 0 is kept for faults of the file as
            // a whole.
            const int entry = static_cast<int>(i) + 1;
            const json& o = (*objs)[i];
            if (!o.is_object()) {
                Add(entry, "not an object");
                continue;
            }
            for (auto it = o.begin(); it != o.end(); ++it)
                if (!object.count(it.key())) Add(entry, "unknown key \"" + it.key() + "\"");
            if (!o.contains("k")) Add(entry, "no template key \"k\"");
            for (const char* name : {"p", "r", "s"}) {
                const auto v = o.find(name);
                // A missing vector is no fault, and neither is a missing component: only what is
                // present gets tested.
                if (v == o.end()) continue;
                if (!v->is_object()) {
                    Add(entry, std::string("\"") + name + "\" is not a vector");
                    continue;
                }
                for (auto c = v->begin(); c != v->end(); ++c) {
                    const std::string where = std::string("\"") + name + "." + c.key() + "\"";
                    // A component gets at most one fault, and the order of the tests matters:
                    // get<double> is reached only after is_number has held, as it throws on a
                    // string. The finite test looks at the value as a float, so 1e39, a valid
                    // double, is reported because floats end near 3.4e38. Zero is a fault in "s"
                    // alone; a position or rotation may well be 0.
                    if (c.key() != "x" && c.key() != "y" && c.key() != "z")
                        Add(entry, "unknown key " + where);
                    else if (!c->is_number())
                        Add(entry, where + " is not a number");
                    else if (!std::isfinite(static_cast<float>(c->get<double>())))  // stored as a float
                        Add(entry, where + " is out of range: not a finite number");
                    else if (name[0] == 's' && c->get<double>() == 0)
                        Add(entry, where + " is out of range: scale 0");
                }
            }
        }
    }

    // Every line the engine logs while `step` runs becomes a fault of `entry`.
    template <class F>
    void Logged(int entry, F&& step) {
        // The capture opens before `step` and is read after it, so the lines belong to that step
        // alone. Info lines are passed over; lines of other levels count.
        LogCapture log;
        step();
        for (const auto& line : log.Lines())
            if (line.level != LogLevel::Info) Add(entry, line.text);
    }

    void Build(const std::string& text) {
        EngineConfig config;
        config.assetRoot = assetRoot_;
        config.dataDir = std::filesystem::temp_directory_path() / "slowfire-stage-check";
        config.virtualClock = true;
        // Local to Build, so it outlasts the three checks at the end, which walk the objects of
        // its scene.
        Engine engine(config);
        std::shared_ptr<E_Environment> env;
        Logged(0, [&] { env = StageBuilder::Read(text, file_); });
        // No further fault is needed here: what Read logged about the refusal has already been
        // added as a fault of the file.
        if (!env) return;
        SceneObject* root = engine.GetScene().CreateObject("Environment");
        for (size_t i = 0; i < env->objs.size(); ++i) {
            const int entry = static_cast<int>(i) + 1;
            SceneObject* clone = nullptr;
            // An object that cannot be placed leaves clone null and its log lines become faults of
            // this entry; the loop then goes on, so one check reports on all entries.
            Logged(entry, [&] {
                clone = StageBuilder::Place(engine.GetScene(), engine.GetResources(), *env, env->objs[i], entry, *root,
                                            file_);
            });
            // Only the top object of the clone is recorded; EntryOf climbs to it from anything
            // inside the template.
            if (clone) entries_[clone] = entry;
        }
        CheckPlacement(*root);
        CheckStage(*root);
        CheckEnemies(*root);
    }

    // The stage object a scene object under the root came from.
    int EntryOf(const SceneObject& o) const {
        // Climbs the parents until it meets a recorded clone. For an object two levels below the
        // clone of entry 7 it takes two steps and returns 7. The stage root itself, which no entry
        // made, ends at 0, and its faults are then reported for the file.
        const SceneObject* at = &o;
        while (at) {
            if (auto it = entries_.find(at); it != entries_.end()) return it->second;
            Transform* parent = at->GetTransform().Parent();
            at = parent ? &parent->GetSceneObject() : nullptr;
        }
        return 0;
    }

    void Fault(const SceneObject& o, const std::string& message) { Add(EntryOf(o), o.Path() + ": " + message); }

    void CheckPlacement(SceneObject& root) {
        for (Transform* t : root.GetComponentsInChildren<Transform>(true)) {
            // Local values are tested, so a bad number is reported on the object that holds it and
            // not again on its children. This also covers transforms inside the templates, which
            // the JSON check does not see. The finite test goes first because NaN is unequal to 0
            // and would pass as a scale.
            const Vec3 s = t->LocalScale();
            if (!Finite(t->LocalPosition()) || !Finite(s))
                Fault(t->GetSceneObject(), "placement out of range: not a finite number");
            else if (s.x == 0 || s.y == 0 || s.z == 0)
                Fault(t->GetSceneObject(), "scale out of range: scale 0");
        }
    }

    void CheckCommand(const Commander& zone, const Command& c, int index) {
        const SceneObject& at = zone.GetSceneObject();
        const std::string what = "command " + std::to_string(index) + " (" + KindName(c.anim) + ")";
        // NaN is not below 0 either, so the sign test alone would let it through.
        if (!std::isfinite(c.fTime) || c.fTime < 0) Fault(at, what + ": fTime out of range (negative time)");
        if (!std::isfinite(c.fValue)) Fault(at, what + ": fValue out of range: not a finite number");
        const bool needsDestination =
            IsLeap(c.anim) || c.anim == ANIM_COMMAND::CAR || c.anim == ANIM_COMMAND::ENEMY_SHOOT;
        // The null case has to stay first in this chain: the branches after it dereference the
        // destination, and they only concern kinds that need one.
        if (needsDestination && !c.destination) {
            Fault(at, what + ": its destination resolves to nothing");
        } else if (c.anim == ANIM_COMMAND::ENEMY_SHOOT && !c.destination->GetComponent<Enemy>()) {
            Fault(at, what + ": its destination " + c.destination->Path() + " has no Enemy");
        } else if (IsLeap(c.anim)) {
            // The route runs along +x, and along -x while the zone's character is mirrored.
            const float ahead = c.destination->GetTransform().Position().x - zone.GetTransform().Position().x;
            // With the zone at x = 10 and the landing at x = 8, ahead is -2: a fault for an
            // ordinary zone, the right direction for one with isFlip set. An equal x passes in
            // both cases.
            if (zone.isFlip ? ahead > 0 : ahead < 0)
                Fault(at, what + ": zones out of order: it lands at " + c.destination->Path() + ", behind its zone");
        }
        // Separate from the chain above, so a CAR command can be reported both for its destination
        // and for its car. The car's own members are read only once carScript is known to be set.
        if (c.anim == ANIM_COMMAND::CAR) {
            if (!c.vehicleCar || !c.carScript) {
                Fault(at, what + ": its car (vehicleCar with a VehicleCar, carScript) resolves to nothing");
            } else if (!c.carScript->endDestination || !c.carScript->playerHolder || !c.carScript->playerLands) {
                Fault(c.carScript->GetSceneObject(), "the car lacks its end point, seat or landing point");
            }
        }
        if ((c.anim == ANIM_COMMAND::SETOBJECT_TRUE || c.anim == ANIM_COMMAND::SETOBJECT_FALSE) && !c.setObject)
            Fault(at, what + ": its setObject resolves to nothing");
        // CLOSE_AIM still clears the look target without a window; OPEN_AIM does nothing.
        if (c.anim == ANIM_COMMAND::OPEN_AIM && !zone.metaTarget)
            Fault(at, what + ": the zone has no aim window marker (metaTarget)");
    }

    // Half the zone's extent along x, in which CheckStage looks for the start point. The absolute
    // value keeps it positive under a negative scale: a box 4 wide scaled by -1.5 gives 3. A zone
    // without a box counts as 0.5.
    static float HalfWidth(const Commander& zone) {
        const BoxCollider* box = zone.GetComponent<BoxCollider>();
        return box ? 0.5f * std::abs(box->Size().x * zone.GetTransform().LocalScale().x) : 0.5f;
    }

    void CheckStage(SceneObject& root) {
        const std::vector<Commanders*> stages = root.GetComponentsInChildren<Commanders>(true);
        if (stages.empty()) {
            Add(0, "no stage root (Commanders), so no start point");
            return;
        }
        // The checks below use the first stage root; further ones are only reported.
        for (size_t i = 1; i < stages.size(); ++i) Fault(stages[i]->GetSceneObject(), "a second stage root");
        Commanders& stage = *stages[0];
        const Commander* stand = stage.agentStand.Get();
        if (!stand) Fault(stage.GetSceneObject(), "no start point (agentStand)");

        bool finish = false, bossFight = false, bossEnemy = false;
        const Commander* start = nullptr;
        // Ends up as the smallest x among the finish zones, so zones at 90 and 120 give 90.
        // Starting from infinity lets the first one found replace it.
        float finishX = INFINITY;
        std::vector<const Commander*> route;
        for (Commander* zone : root.GetComponentsInChildren<Commander>(true)) {
            // The start point is a Commander too, but no zone of the route, so the zone checks
            // leave it out.
            if (zone == stand) continue;
            const SceneObject& at = zone->GetSceneObject();
            if (!std::isfinite(zone->interpolateEnter) || zone->interpolateEnter < 0)
                Fault(at, "interpolateEnter out of range (negative time)");
            if (!std::isfinite(zone->timeSlowDown) || zone->timeSlowDown <= 0)
                Fault(at, "timeSlowDown out of range: the time scale must stay above 0");
            if (MetaTarget* window = zone->metaTarget.Get();
                window && (!std::isfinite(window->duration) || window->duration < 0))
                Fault(window->GetSceneObject(), "duration out of range (negative time)");
            // Stands in for a missing command list, so the loop and the empty test below need no
            // null case.
            const std::vector<Command> none;
            const std::vector<Command>& commands = zone->commands ? *zone->commands : none;
            for (size_t i = 0; i < commands.size(); ++i) {
                const Command& c = commands[i];
                CheckCommand(*zone, c, static_cast<int>(i) + 1);
                // Mirrored zones neither mark the finish nor join the route: their commands run
                // towards -x, so an ordering by rising x does not apply to them.
                if (c.anim == ANIM_COMMAND::FINISH_GAME && !zone->isFlip) {
                    finish = true;
                    finishX = std::min(finishX, zone->GetTransform().Position().x);
                }
                if (c.anim == ANIM_COMMAND::BOSS) bossFight = true;
                // The start zone is the one whose width along x covers the start point, edges
                // included: a zone at 5 with half width 3 covers 2 to 8. If several do, the last
                // one found is kept.
                if (c.anim == ANIM_COMMAND::START_GAME && stand &&
                    std::abs(zone->GetTransform().Position().x - stand->GetTransform().Position().x) <=
                        HalfWidth(*zone))
                    start = zone;
            }
            if (!commands.empty() && !zone->isFlip) route.push_back(zone);
        }
        for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) bossEnemy |= e->isBoss;
        if (stand && !start) Fault(stand->GetSceneObject(), "no start point: it lies in no START_GAME zone");
        // A stage can end in two ways: a FINISH_GAME command in an unmirrored zone, or a BOSS
        // command together with an enemy marked isBoss. Either half of the second pair alone is
        // not enough.
        if (!finish && !(bossFight && bossEnemy)) Add(0, "no finish: no FINISH_GAME zone and no boss fight");

        // Along the route: nothing before the start zone, nothing after the finish.
        const float startX = start ? start->GetTransform().Position().x : -INFINITY;
        // Without a start zone startX is minus infinity, so nothing lies behind it and the missing
        // start is not reported again for each zone.
        for (const Commander* zone : route) {
            if (zone == start) continue;
            const float x = zone->GetTransform().Position().x;
            if (x < startX)
                Fault(zone->GetSceneObject(), "zones out of order: it lies behind the start zone");
            else if (finish && x > finishX)
                Fault(zone->GetSceneObject(), "zones out of order: it lies past the finish zone");
        }
    }

    void CheckEnemies(SceneObject& root) {
        for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) {
            const SceneObject& at = e->GetSceneObject();
            if (!std::isfinite(e->BaseHP()) || e->BaseHP() <= 0) Fault(at, "_baseHP out of range: it must be above 0");
            if (e->gem < 0) Fault(at, "gem out of range: negative");
            // Enemies stand still; one whose feet are not on solid ground floats in the air.
            const Vec3 feet = e->GetTransform().Position();
            // Starting the ray above the feet lets it meet ground that is level with them or
            // slightly higher. It reaches 0.5 + 0.3 = 0.8 down: ground 0.2 below the feet is met
            // after 0.7, while ground 0.4 below would take 0.9 and gives a fault.
            const float lift = 0.5f;
            RaycastHit hit;
            // The mask holds the ENVIRONMENT bit alone, so colliders on other layers do not count
            // as ground. For the message, "0.300000" is cut to "0.3".
            if (!Physics::Raycast(feet + Vec3(0, lift, 0), Vec3(0, -1, 0), hit, lift + StageCheck::GROUND_TOLERANCE,
                                  1u << Layers::ENVIRONMENT))
                Fault(at, "enemy standing on nothing: no ground within " +
                              std::to_string(StageCheck::GROUND_TOLERANCE).substr(0, 3) + " units below it");
        }
    }

    std::filesystem::path assetRoot_;
    std::string file_;
    std::vector<StageFault> faults_;
    std::map<const SceneObject*, int> entries_;
};

}  // namespace

std::vector<StageFault> StageCheck::CheckText(const std::filesystem::path& assetRoot, const std::string& text,
                                              const std::string& file) {
    return Checker(assetRoot, file).Run(text);
}

std::vector<StageFault> StageCheck::CheckFile(const std::filesystem::path& assetRoot,
                                              const std::filesystem::path& file) {
    std::optional<std::string> text = platform::ReadRegularFile(file, "stage check");
    // An unreadable file becomes a fault like the others, so Run counts it and carries on with the
    // next file.
    if (!text) return {{file.string(), 0, "cannot be read"}};
    return CheckText(assetRoot, *text, file.string());
}

std::string StageCheck::Format(const StageFault& f) {
    return f.entry > 0 ? f.file + ": entry " + std::to_string(f.entry) + ": " + f.message : f.file + ": " + f.message;
}

// Only builds the paths; a file that does not exist shows up when CheckFile tries to read it.
std::vector<std::filesystem::path> StageCheck::ShippedFiles(const std::filesystem::path& assetRoot) {
    std::vector<std::filesystem::path> files;
    for (int n = 1; n <= TOTAL_STAGE; ++n)
        files.emplace_back(StageFilePath((assetRoot / "StreamingAssets").string(), n));
    return files;
}

int StageCheck::Run(const std::filesystem::path& assetRoot, const std::vector<std::filesystem::path>& files,
                    std::ostream& out) {
    const std::vector<std::filesystem::path> list = files.empty() ? ShippedFiles(assetRoot) : files;
    size_t faults = 0, bad = 0;
    for (const auto& file : list) {
        const std::vector<StageFault> found = CheckFile(assetRoot, file);
        for (const StageFault& f : found) out << Format(f) << "\n";
        // Faults and faulty files are counted apart: three files with 2, 0 and 1 faults print 3
        // fault(s) in 2 file(s) and return 1.
        faults += found.size();
        bad += found.empty() ? 0 : 1;
    }
    out << "check-stages: " << list.size() << " file(s), " << faults << " fault(s) in " << bad << " file(s)\n";
    return faults ? 1 : 0;
}
