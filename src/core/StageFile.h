#pragma once
// Stage files: a JSON record naming the stage objects to place, each a template named through
// a small key table, with positions, rotations and scales stored times 1000.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
}  // namespace platform

// A vector as stored: {"x":..,"y":..,"z":..}.
struct E_Vector {
    float x = 0, y = 0, z = 0;
    static void Fields(platform::FieldSink& f);
    platform::Vec3 ToVec3() const { return {x, y, z}; }
};

// One stage object: template key, local position, scale and world Euler rotation (x 1000).
struct E_Object {
    int k = 0;
    E_Vector p;
    E_Vector s;
    E_Vector r;
    static void Fields(platform::FieldSink& f);
    int Key() const { return k; }
    E_Vector& Position() { return p; }
    E_Vector& Scale() { return s; }
    E_Vector& Rotation() { return r; }
};

// World position, world Euler angles and local scale of one placed object, right after
// placing.
struct E_Reset {
    platform::Vec3 p{0.0f}, r{0.0f}, s{1.0f};
};

struct E_Environment {
    std::string l;
    std::vector<E_Object> objs;
    std::string ds;

    // Run time only: the key table built from ds, and the reset records of the placed objects.
    std::map<int, std::string> dicts;
    std::vector<std::pair<platform::Ref<platform::SceneObject>, E_Reset>> reset;

    static void Fields(platform::FieldSink& f);
    const std::string& Level() const { return l; }
    std::vector<E_Object>& Objects() { return objs; }

    // nullptr, with an error naming `where` logged, when the text is not a stage record.
    static std::unique_ptr<E_Environment> Parse(const std::string& text, const std::string& where);
    // Fills dicts from ds: entries split at "|", each "key;path"; keys are decimal integers
    // (sign and surrounding blanks allowed), a later duplicate wins, parts after a second ";"
    // are ignored. Malformed entries are logged with `where` and skipped.
    void FillDicts(const std::string& where);
};

// The text without surrounding white space (key table keys and paths).
std::string TrimBlanks(const std::string& s);

// The number of stage files, 1.txt .. 20.txt.
constexpr int TOTAL_STAGE = 20;

// Levels 1..20 use their own file; above 20 a file from 1 to 19 drawn uniformly from the
// engine's random source.
int StageFileNumber(int level);
// Streaming-assets folder + "/Map/default/" + number + ".txt".
std::string StageFilePath(const std::string& streamingAssets, int fileNumber);
