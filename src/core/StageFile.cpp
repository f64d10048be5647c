/*
 * Turns stage text into a usable E_Environment in two steps. Parse reads the JSON through the
 * Fields tables and leaves dicts empty, so FillDicts has to run on the result before template keys
 * can be looked up. Broken JSON costs the whole record, while a bad key table entry costs only
 * itself. Choosing the file for a level and building its path are separate helpers that touch no
 * file.
 */
#include "core/StageFile.h"

#include <cctype>
#include <cstdlib>

#include "core/log/Vantor.h"
#include "platform/loop/Engine.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonRecord.h"

void E_Vector::Fields(platform::FieldSink& f) {
    f("x", &E_Vector::x);
    f("y", &E_Vector::y);
    f("z", &E_Vector::z);
}

void E_Object::Fields(platform::FieldSink& f) {
    f("k", &E_Object::k);
    f("p", &E_Object::p);
    f("s", &E_Object::s);
    f("r", &E_Object::r);
}

void E_Environment::Fields(platform::FieldSink& f) {
    f("l", &E_Environment::l);
    f("objs", &E_Environment::objs);
    f("ds", &E_Environment::ds);
}

std::unique_ptr<E_Environment> E_Environment::Parse(const std::string& text, const std::string& where) {
    auto env = std::make_unique<E_Environment>();
    std::string error;
    if (!platform::FromJsonOverwrite(text, *env, &error)) {
        Vantor::LogError("Stage file " + where + " is not a stage record: " + error);
        return nullptr;
    }
    return env;
}

// Text of blanks alone gives "". The casts to unsigned char are needed because isspace is
// undefined for negative values, which non-ASCII bytes can be.
std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

static bool ParseKey(const std::string& text, int& key) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    // The end test refuses "12a", where strtol stops at the "a"; the range test refuses
    // 3000000000, which fits a 64-bit long but not an int.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    key = static_cast<int>(v);
    return true;
}

void E_Environment::FillDicts(const std::string& where) {
    dicts.clear();
    size_t start = 0;
    int index = 0;
    // The last piece has no "|" after it, so bar becomes the size and start moves one past it,
    // ending the loop. For "1;A|2;B" (size 7) start goes 0, 4, 8.
    while (start <= ds.size()) {
        size_t bar = ds.find('|', start);
        if (bar == std::string::npos) bar = ds.size();
        std::string piece = ds.substr(start, bar - start);
        start = bar + 1;
        // Blank pieces are counted too, so a logged number is the entry's place in ds, from 1.
        ++index;
        if (TrimBlanks(piece).empty()) continue;  // e.g. after a trailing "|"
        size_t semi = piece.find(';');
        if (semi == std::string::npos) {
            Vantor::LogError("Stage file " + where + ": key table entry " + std::to_string(index) + " \"" + piece +
                             "\" has no \";\"; skipped");
            continue;
        }
        int key = 0;
        if (!ParseKey(piece.substr(0, semi), key)) {
            Vantor::LogError("Stage file " + where + ": key table entry " + std::to_string(index) + " \"" + piece +
                             "\" has a key that is not an integer; skipped");
            continue;
        }
        std::string path = piece.substr(semi + 1);
        if (size_t second = path.find(';'); second != std::string::npos) path = path.substr(0, second);
        dicts[key] = path;
    }
}

int StageFileNumber(int level) {
    // Levels below 1 also pass through unchanged.
    if (level <= TOTAL_STAGE) return level;
    platform::Engine* engine = platform::Engine::Current();
    // File 20 is left out of the draw, so only level 20 itself plays it; without an engine the
    // answer is file 1.
    return engine ? engine->GetRandom().Range(1, TOTAL_STAGE - 1) : 1;
}

std::string StageFilePath(const std::string& streamingAssets, int fileNumber) {
    return streamingAssets + "/Map/default/" + std::to_string(fileNumber) + ".txt";
}
