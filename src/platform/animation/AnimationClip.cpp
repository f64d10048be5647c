/*
 * Turns clip JSON into curves and events ordered by time, and samples a curve at a given time.
 * LoadResource reads and parses a file and hands the result to FromJson, which takes each curve
 * through ReadCurve and ReadKey; a malformed curve or event is logged and dropped while the rest
 * of the clip is kept. Sample relies on what that reading ensures: ascending times, and valueCount
 * values for each key in one flat array. Handler names become integer ids shared by all clips.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimatedProperties.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

using nlohmann::json;

// is_number is asked first because get<double> throws on a string.
bool IsFiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// The string member `key` of an object, or `fallback` when it is absent or not a string.
std::string String(const json& j, const char* key, std::string fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// One key as (time, values); false when the key has the wrong shape.
bool ReadKey(const json& k, float& time, std::vector<float>& values) {
    // The caller reuses `values` from key to key, so it is emptied first. Two shapes are accepted:
    // [0.5, 1, 2, 3] gives time 0.5 with the values 1, 2, 3, and {"time": 0.5, "value": true}
    // gives time 0.5 with the single value 1.
    values.clear();
    if (k.is_array()) {
        if (k.size() < 2) return false;
        for (const json& e : k)
            if (!IsFiniteNumber(e)) return false;
        time = k[0].get<float>();
        for (size_t i = 1; i < k.size(); ++i) values.push_back(k[i].get<float>());
        return true;
    }
    if (!k.is_object()) return false;
    auto t = k.find("time");
    auto v = k.find("value");
    if (t == k.end() || v == k.end() || !IsFiniteNumber(*t)) return false;
    time = t->get<float>();
    if (IsFiniteNumber(*v)) {
        values.push_back(v->get<float>());
    } else if (v->is_boolean()) {
        values.push_back(v->get<bool>() ? 1.0f : 0.0f);
    } else if (v->is_array()) {
        for (const json& e : *v) {
            if (!IsFiniteNumber(e)) return false;
            values.push_back(e.get<float>());
        }
    } else {
        return false;
    }
    // An empty "value" array gets through the loop above and is refused here, so an accepted key
    // has at least one value.
    return !values.empty();
}

bool ReadCurve(const json& c, AnimationCurve& curve, const std::string& where) {
    if (!c.is_object()) {
        Log::Error(where + ": not an object; skipped");
        return false;
    }
    curve.path = String(c, "path", "");
    curve.component = String(c, "component", "");
    curve.property = String(c, "property", "");
    const std::string what = where + " (\"" + curve.path + "\" " + curve.component + "." + curve.property + ")";
    if (curve.component.empty() || curve.property.empty()) {
        Log::Error(what + ": needs \"component\" and \"property\"; skipped");
        return false;
    }
    // An interpolation that is missing or not a string counts as linear; only a different string
    // makes the curve fail.
    const std::string interpolation = String(c, "interpolation", "linear");
    if (interpolation != "linear" && interpolation != "step") {
        Log::Error(what + ": unknown interpolation \"" + interpolation + "\"; skipped");
        return false;
    }
    curve.step = interpolation == "step";
    auto keys = c.find("keys");
    if (keys == c.end() || !keys->is_array() || keys->empty()) {
        Log::Error(what + ": needs a non-empty \"keys\" array; skipped");
        return false;
    }
    // Keys are collected here as pairs so that they can be sorted together with their values
    // before being split into the two flat arrays.
    std::vector<std::pair<float, std::vector<float>>> parsed;
    std::vector<float> values;
    for (size_t i = 0; i < keys->size(); ++i) {
        float t = 0;
        if (!ReadKey((*keys)[i], t, values)) {
            Log::Error(what + ": key " + std::to_string(i) + " is malformed: " + (*keys)[i].dump() + "; skipped");
            return false;
        }
        // The first key sets the count for the curve. Sample finds a key by multiplying its index
        // with that count, so one key of another size would shift the values of those after it.
        if (!parsed.empty() && values.size() != parsed.front().second.size()) {
            Log::Error(what + ": key " + std::to_string(i) + " has " + std::to_string(values.size()) +
                       " values, the first has " + std::to_string(parsed.front().second.size()) + "; skipped");
            return false;
        }
        parsed.emplace_back(t, values);
    }
    curve.valueCount = static_cast<int>(parsed.front().second.size());
    if (curve.valueCount > AnimatedProperties::MAX_VALUES) {
        Log::Error(what + ": more than " + std::to_string(AnimatedProperties::MAX_VALUES) + " values per key; skipped");
        return false;
    }
    // Stable, so keys with equal times keep their order in the file. Two keys at 1.0 in mid-curve
    // thus make a jump: the curve runs towards the first one's value and continues from the second
    // one's at 1.0.
    std::stable_sort(parsed.begin(), parsed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [t, v] : parsed) {
        curve.times.push_back(t);
        // Key k begins at k * valueCount: with 3 values a key, key 2 starts at index 6.
        curve.values.insert(curve.values.end(), v.begin(), v.end());
    }
    return true;
}

}  // namespace

void AnimationCurve::Sample(float time, float* out, bool forceStep) const {
    const size_t n = times.size();
    const int vc = valueCount;
    // A curve without keys leaves `out` as the caller set it.
    if (n == 0) return;
    auto copyKey = [&](size_t k) { std::copy_n(values.begin() + static_cast<long>(k * vc), vc, out); };
    // Times outside the keys hold the first or the last one. These two returns also make sure that
    // the search below finds a later key that is not the first, so that both hi and hi - 1 are
    // valid indices.
    if (time <= times.front() || n == 1) return copyKey(0);
    if (time >= times.back()) return copyKey(n - 1);
    // First key after `time`; the segment is [hi - 1, hi].
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t lo = hi - 1;
    // A stepped curve holds the earlier key for the whole segment; forceStep asks for the same on
    // a linear curve.
    if (step || forceStep) return copyKey(lo);
    const float span = times[hi] - times[lo];
    // For keys at 1 and 3 with the values 10 and 20, time 1.5 gives u = 0.25 and a result of 12.5.
    const float u = span > 0 ? (time - times[lo]) / span : 1.0f;
    const float* a = values.data() + lo * vc;
    const float* b = values.data() + hi * vc;
    for (int i = 0; i < vc; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
}

// Ids count up from 0 in the order names are first seen and stay fixed while the program runs, so
// equal names in different clips can be matched by comparing integers. The mutex lets clips be
// read on several threads.
int AnimationClip::InternHandlerName(std::string_view name) {
    static std::mutex mutex;
    // The transparent comparison lets find take the string_view directly; a string is built only
    // for a new name.
    static std::map<std::string, int, std::less<>> ids;
    std::lock_guard lock(mutex);
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    const int id = static_cast<int>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, const std::string& name,
                                                       const std::string& where) {
    if (!j.is_object()) {
        Log::Error(where + ": a clip must be a JSON object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = name;
    if (auto it = j.find("loop"); it != j.end()) {
        if (it->is_boolean())
            clip->loop_ = it->get<bool>();
        else
            Log::Warning(where + ": \"loop\" is not a bool; ignored");
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array()) {
            Log::Error(where + ": \"curves\" is not an array; ignored");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                AnimationCurve curve;
                if (ReadCurve((*it)[i], curve, where + ": curve " + std::to_string(i)))
                    clip->curves_.push_back(std::move(curve));
            }
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) {
            Log::Error(where + ": \"events\" is not an array; ignored");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& e = (*it)[i];
                const std::string at = where + ": event " + std::to_string(i);
                // Each test protects the next: operator[] on a const JSON object requires the key
                // to exist, and get<std::string> throws on another type.
                if (!e.is_object() || !e.contains("time") || !IsFiniteNumber(e["time"]) || !e.contains("handler") ||
                    !e["handler"].is_string() || e["handler"].get<std::string>().empty()) {
                    Log::Error(at + ": needs a numeric \"time\" and a \"handler\" name; skipped");
                    continue;
                }
                AnimationEvent ev;
                ev.time = e["time"].get<float>();
                ev.handler = e["handler"].get<std::string>();
                // The parameters are optional: one that is missing or of the wrong type keeps its
                // default, and the event is still accepted.
                if (auto s = e.find("string"); s != e.end() && s->is_string())
                    ev.stringParameter = s->get<std::string>();
                if (auto f = e.find("float"); f != e.end() && IsFiniteNumber(*f)) ev.floatParameter = f->get<float>();
                ev.handlerId = InternHandlerName(ev.handler);
                clip->events_.push_back(std::move(ev));
            }
            // Stable as well, so events at the same time stay in file order.
            std::stable_sort(clip->events_.begin(), clip->events_.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
    }
    // The default length runs to the last key or event: a curve ending at 1.2 and an event at 1.5
    // give 1.5. Starting from 0 keeps it from being negative, and back() may be called because
    // ReadCurve accepts no curve without keys.
    float last = 0;
    for (const AnimationCurve& c : clip->curves_) last = std::max(last, c.times.back());
    for (const AnimationEvent& e : clip->events_) last = std::max(last, e.time);
    clip->duration_ = last;
    // A valid "duration" replaces the computed length even when it is shorter than the last key.
    if (auto it = j.find("duration"); it != j.end()) {
        if (IsFiniteNumber(*it) && it->get<float>() >= 0)
            clip->duration_ = it->get<float>();
        else
            Log::Warning(where + ": \"duration\" must be a number >= 0; using " + std::to_string(last));
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadResource(const std::filesystem::path& resourcesDir,
                                                           const std::string& path) {
    std::optional<std::string> text = ReadRegularFile(resourcesDir / (path + ".clip.json"), "AnimationClip");
    if (!text) return nullptr;
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error(path + ".clip.json: not valid JSON");
        return nullptr;
    }
    // The resource path serves both as the clip's name and as the prefix of its log lines.
    return FromJson(j, path, path);
}

}  // namespace platform
