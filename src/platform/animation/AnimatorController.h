#pragma once
// An animation state machine as data: bool parameters, layers of states that play clips, and
// the transitions between them. Shared by every Animator that uses it; holds no run-time
// state. "Animators/Player" reads Resources/Animators/Player.controller.json:
//
//   {"parameters": [{"name": "IsIdle", "type": "bool", "default": true}],
//    "clips": {"Run": {<clip, see AnimationClip.h>}},
//    "layers": [{"name": "Base",
//                "weight": 1,                       default weight (layer 0 is always 1)
//                "blending": "override" | "additive",
//                "mask": ["Body/Arm"],              optional; paths (and everything below)
//                "ikPass": false,                   calls OnAnimatorIK(layer) when true
//                "defaultState": "Idle",            default: the first state
//                "states": [{"name": "Idle",
//                            "clip": "Run" | "Clips/Run" | {<inline clip>},   optional
//                            "speed": 1, "loop": true}],                     loop: default the clip's
//                "transitions": [{"from": "Idle" | "Any", "to": "Run",
//                                 "conditions": [{"parameter": "IsRun", "value": true}],
//                                 "hasExitTime": false, "exitTime": 1.0,    normalised time
//                                 "duration": 0.25}]}]}                     cross-fade seconds
//
// A clip name is looked up in "clips" first, then loaded as a clip asset. Entries with errors
// are logged and left out; the rest loads.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/io/Resource.h"

namespace platform {

class AnimationClip;

enum class AnimatorParameterType { Bool };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;  // index into Parameters()
    bool value = true;
};

struct AnimatorTransition {
    static constexpr int ANY_STATE = -1;
    int from = ANY_STATE;  // state index in the layer
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float durationSeconds = 0;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into Clips(); -1 plays nothing
    float speed = 1;
    bool loop = false;
};

enum class AnimatorLayerBlending { Override, Additive };

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;
    AnimatorLayerBlending blending = AnimatorLayerBlending::Override;
    std::vector<std::string> mask;  // empty: the whole hierarchy
    bool ikPass = false;
    int defaultState = -1;  // -1 only when the layer has no states
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in priority order

    int FindState(std::string_view name) const;  // -1 when absent
};

class AnimatorController : public Resource {
public:
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& Layers() const { return layers_; }
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return clips_; }

    int FindParameter(std::string_view name) const;  // -1 when absent
    int FindLayer(std::string_view name) const;      // -1 when absent

    static std::shared_ptr<AnimatorController> LoadResource(const std::filesystem::path& resourcesDir,
                                                            const std::string& path);
    // `where` names the controller in log lines. nullptr (logged) only when the text is not
    // a JSON object.
    static std::shared_ptr<AnimatorController> FromJson(const std::string& text, const std::string& where);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& where);

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::vector<std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace platform
