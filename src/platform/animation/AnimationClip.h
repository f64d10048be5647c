#pragma once
// A key-framed clip: curves on properties of objects below an animator (addressed by path
// relative to the animator's object) and timed events that call named handlers. A clip is
// data only; the Animator binds it to a scene and plays it.
//
// JSON form, inline in a controller or as its own asset ("Clips/Spin" reads
// Resources/Clips/Spin.clip.json):
//   {"duration": 1.0,            seconds; default: the last key or event time
//    "loop": true,               default false
//    "curves": [{"path": "Body/Head", "component": "Transform", "property": "localPosition",
//                "interpolation": "linear" | "step",   default linear
//                "keys": [[time, v0, v1, ...], ...] or [{"time": t, "value": v | [v...]}, ...]}],
//    "events": [{"time": 0.5, "handler": "Footstep", "string": "left", "float": 1.0}]}
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/io/Resource.h"

namespace platform {

struct AnimationEvent {
    float time = 0;  // clip seconds
    std::string handler;
    std::string stringParameter;
    float floatParameter = 0;
    int handlerId = -1;  // interned handler name, for dispatch without string compares
};

struct AnimationCurve {
    std::string path;  // relative to the animator's object; "" is the object itself
    std::string component;
    std::string property;
    int valueCount = 0;
    bool step = false;
    std::vector<float> times;   // ascending
    std::vector<float> values;  // times.size() * valueCount

    // Holds the first key before it and the last key after it. forceStep samples as a step
    // curve (for properties that only take discrete values).
    void Sample(float time, float* out, bool forceStep = false) const;
};

class AnimationClip : public Resource {
public:
    const std::string& Name() const { return name_; }
    float DurationSeconds() const { return duration_; }
    bool Loop() const { return loop_; }
    const std::vector<AnimationCurve>& Curves() const { return curves_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }  // by time

    static std::shared_ptr<AnimationClip> LoadResource(const std::filesystem::path& resourcesDir,
                                                       const std::string& path);
    // Bad curves and events are logged (with `where`) and left out; nullptr only when the
    // value is not an object.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& name,
                                                   const std::string& where);

    // The same id for the same handler name, program-wide.
    static int InternHandlerName(std::string_view name);

private:
    std::string name_;
    float duration_ = 0;
    bool loop_ = false;
    std::vector<AnimationCurve> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace platform
