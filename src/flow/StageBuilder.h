#pragma once
// Builds a stage from its stage file: reads the record and its key table, clones and places
// each object under the stage's root, and stands the character on the stage's start point.
// The loader (GameManager::LoadStageTask) owns the waits between the steps; this owns none.
#include <cstddef>
#include <memory>
#include <string>

#include "core/StageFile.h"

class Commanders;
class Player;

namespace platform {
class Resources;
class Scene;
class SceneObject;
}  // namespace platform

class StageBuilder {
public:
    // The stage record of `text`, its key table filled; nullptr (logged) when it is none or
    // when the text is longer than MAX_FILE_BYTES. Objects past MAX_OBJECTS are dropped
    // (logged): the loader places one a physics step, so they bound a stage's load time.
    static std::shared_ptr<E_Environment> Read(const std::string& text, const std::string& file);
    static constexpr size_t MAX_FILE_BYTES = size_t{4} << 20;  // shipped stages are under 10 KiB
    static constexpr size_t MAX_OBJECTS = 2000;                // about 40 s of placing

    // Clones the template object `index` (1-based) names, places it under root with the file's
    // position, rotation and scale (stored x 1000) and records the reset placement of each
    // object in it. nullptr, logged and skipped, when its key or template is unknown.
    static platform::SceneObject* Place(platform::Scene& scene, platform::Resources& resources, E_Environment& env,
                                        E_Object& object, int index, platform::SceneObject& root,
                                        const std::string& file);

    // The stage root of the built stage, or nullptr (logged) when the stage has none.
    static Commanders* Root(platform::SceneObject& root, const std::string& file);

    // Shows the character on the start point of `stage`, standing and ready for a new run.
    // Returns false (logged) when the stage has no start point; the character stays hidden.
    static bool StandCharacter(Player& player, Commanders& stage, const std::string& file);
};
