/*
 * Turns controller JSON into the tables an animator plays from. Text is parsed to JSON, and a
 * short-lived Parser then fills the new controller's own vectors: parameters first, then layer by
 * layer the states and, after them, the transitions, so that names can be swapped for indices into
 * what is already read. Clips are resolved when a state names them and are shared through one clip
 * list. A bad entry is logged and either dropped or given a default, and the rest still loads;
 * dropped entries take no slot, so stored indices count kept entries, not positions in the JSON.
 */
#include "platform/animation/AnimatorController.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationClip.h"
#include "platform/io/Resources.h"
#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"

namespace platform {

Resources* CurrentResources();

namespace {

using nlohmann::json;

// The type test comes first because get<double>() throws on a string or an object. Booleans do not
// count as numbers here.
bool IsFiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// The string member `key` of an object, or `fallback` when it is absent or not a string.
std::string String(const json& j, const char* key, std::string fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Holds references to the controller's own vectors, so controller_.FindParameter() and FindLayer()
// see an entry as soon as it is pushed; the duplicate checks and the transition conditions rely on
// that.
class Parser {
public:
    Parser(AnimatorController& c, std::vector<AnimatorParameter>& params, std::vector<AnimatorLayer>& layers,
           std::vector<std::shared_ptr<const AnimationClip>>& clips, std::string where)
        : controller_(c), params_(params), layers_(layers), clips_(clips), where_(std::move(where)) {}

    // The order matters: ResolveClip() needs namedClips_ and ReadTransition() looks parameters up
    // by name, so both sections are read before any layer. Without a usable "layers" array the
    // controller keeps its parameters and has no layers.
    void Run(const json& j) {
        if (auto it = j.find("clips"); it != j.end()) {
            if (it->is_object())
                namedClips_ = &*it;
            else
                Log::Error(where_ + ": \"clips\" is not an object; ignored");
        }
        if (auto it = j.find("parameters"); it != j.end()) {
            if (it->is_array())
                for (size_t i = 0; i < it->size(); ++i) ReadParameter((*it)[i], i);
            else
                Log::Error(where_ + ": \"parameters\" is not an array; ignored");
        }
        auto layers = j.find("layers");
        if (layers == j.end() || !layers->is_array()) {
            Log::Error(where_ + ": needs a \"layers\" array");
            return;
        }
        for (size_t i = 0; i < layers->size(); ++i) ReadLayer((*layers)[i], i);
    }

private:
    void ReadParameter(const json& p, size_t index) {
        const std::string at = where_ + ": parameter " + std::to_string(index);
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
            Log::Error(at + ": needs a \"name\"; skipped");
            return;
        }
        AnimatorParameter param;
        param.name = p["name"].get<std::string>();
        const std::string type = String(p, "type", "bool");
        if (type != "bool") {
            Log::Error(at + " (" + param.name + "): only bool parameters exist, not \"" + type + "\"; skipped");
            return;
        }
        if (controller_.FindParameter(param.name) >= 0) {
            Log::Error(at + ": parameter \"" + param.name + "\" is declared twice; skipped");
            return;
        }
        if (auto d = p.find("default"); d != p.end()) {
            if (d->is_boolean())
                param.defaultBool = d->get<bool>();
            else
                Log::Warning(at + " (" + param.name + "): \"default\" is not a bool; using false");
        }
        params_.push_back(std::move(param));
    }

    // Gives each clip object one slot, however many states play it. Slots are only appended, so an
    // index handed out earlier stays valid.
    int AddClip(std::shared_ptr<const AnimationClip> clip) {
        if (auto it = clipIndex_.find(clip.get()); it != clipIndex_.end()) return it->second;
        const int index = static_cast<int>(clips_.size());
        clipIndex_[clip.get()] = index;
        clips_.push_back(std::move(clip));
        return index;
    }

    // Returns a slot in clips_, or -1 for a state that plays nothing. A name listed in the
    // controller's "clips" is taken from there even if that entry turns out unusable; it does not
    // fall through to a resource of the same name.
    int ResolveClip(const json& ref, const std::string& at) {
        if (ref.is_object()) {
            auto clip = AnimationClip::FromJson(ref, at, at + ": clip");
            return clip ? AddClip(std::move(clip)) : -1;
        }
        if (!ref.is_string()) {
            Log::Error(at + ": \"clip\" must be a clip name or an object; the state plays nothing");
            return -1;
        }
        const std::string name = ref.get<std::string>();
        if (auto it = namedLoaded_.find(name); it != namedLoaded_.end()) return it->second;
        std::shared_ptr<const AnimationClip> clip;
        if (namedClips_ && namedClips_->contains(name)) {
            clip = AnimationClip::FromJson((*namedClips_)[name], name, where_ + ": clip \"" + name + "\"");
        } else if (Resources* res = CurrentResources()) {
            clip = res->Load<AnimationClip>(name);
        }
        if (!clip) {
            Log::Error(at + ": unknown clip \"" + name + "\"; the state plays nothing");
            return -1;
        }
        const int index = AddClip(std::move(clip));
        // Only successes are remembered, so every state naming a missing clip logs its own error.
        namedLoaded_[name] = index;
        return index;
    }

    // The state is pushed only at the end, so an early return leaves no trace. Its index is its
    // place among the kept states: if the second of three is skipped, the third gets index 1.
    void ReadState(const json& s, size_t index, AnimatorLayer& layer, const std::string& layerWhere) {
        const std::string at = layerWhere + ": state " + std::to_string(index);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
            Log::Error(at + ": needs a \"name\"; skipped");
            return;
        }
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        const std::string named = layerWhere + ": state \"" + state.name + "\"";
        if (layer.FindState(state.name) >= 0) {
            Log::Error(named + " is declared twice; skipped");
            return;
        }
        // A missing or null clip is allowed, and one that cannot be resolved still leaves the
        // state in place with clip -1, so transitions to it keep working.
        if (auto c = s.find("clip"); c != s.end() && !c->is_null()) state.clip = ResolveClip(*c, named);
        if (state.clip >= 0) state.loop = clips_[static_cast<size_t>(state.clip)]->Loop();
        if (auto l = s.find("loop"); l != s.end()) {
            if (l->is_boolean())
                state.loop = l->get<bool>();
            else
                Log::Warning(named + ": \"loop\" is not a bool; ignored");
        }
        // Zero and negative speeds pass: zero freezes the state's time and a negative speed runs
        // it backwards.
        if (auto sp = s.find("speed"); sp != s.end()) {
            if (IsFiniteNumber(*sp))
                state.speed = sp->get<float>();
            else
                Log::Warning(named + ": \"speed\" is not a number; using 1");
        }
        layer.states.push_back(std::move(state));
    }

    // Needs the layer's states and the controller's parameters to be complete, since names become
    // indices here. One bad condition drops the whole transition: leaving out just that condition
    // would let the transition fire when it should not.
    void ReadTransition(const json& t, size_t index, AnimatorLayer& layer, const std::string& layerWhere) {
        const std::string at = layerWhere + ": transition " + std::to_string(index);
        if (!t.is_object()) {
            Log::Error(at + ": not an object; skipped");
            return;
        }
        AnimatorTransition tr;
        const std::string from = String(t, "from", "Any");
        const std::string to = String(t, "to", "");
        const std::string named = at + " (" + from + " -> " + to + ")";
        // "Any" is reserved: it leaves tr.from at ANY_STATE, so a state with that name cannot be
        // picked as a source.
        if (from != "Any") {
            tr.from = layer.FindState(from);
            if (tr.from < 0) {
                Log::Error(named + ": unknown state \"" + from + "\"; skipped");
                return;
            }
        }
        tr.to = layer.FindState(to);
        if (tr.to < 0) {
            Log::Error(named + ": unknown state \"" + to + "\"; skipped");
            return;
        }
        if (auto c = t.find("conditions"); c != t.end()) {
            if (!c->is_array()) {
                Log::Error(named + ": \"conditions\" is not an array; skipped");
                return;
            }
            for (const json& cj : *c) {
                AnimatorCondition cond;
                const std::string param = String(cj, "parameter", "");
                // An entry that is not an object yields the empty name. ReadParameter() admits no
                // empty names, so such an entry stops here and find() below runs on objects only.
                cond.parameter = controller_.FindParameter(param);
                if (cond.parameter < 0) {
                    Log::Error(named + ": condition on unknown parameter \"" + param + "\"; skipped");
                    return;
                }
                if (auto v = cj.find("value"); v != cj.end()) {
                    if (!v->is_boolean()) {
                        Log::Error(named + ": condition value for \"" + param + "\" is not a bool; skipped");
                        return;
                    }
                    cond.value = v->get<bool>();
                }
                tr.conditions.push_back(cond);
            }
        }
        // Giving an exit time switches it on. hasExitTime, read afterwards, has the last word: an
        // exitTime of 0.9 with hasExitTime false is ignored, and hasExitTime true alone waits for
        // the default of 1, one full length.
        auto e = t.find("exitTime");
        if (e != t.end()) {
            if (!IsFiniteNumber(*e) || e->get<float>() < 0) {
                Log::Error(named + ": \"exitTime\" must be a number >= 0; skipped");
                return;
            }
            tr.exitTime = e->get<float>();
            tr.hasExitTime = true;
        }
        if (auto h = t.find("hasExitTime"); h != t.end() && h->is_boolean()) tr.hasExitTime = h->get<bool>();
        if (auto d = t.find("duration"); d != t.end()) {
            if (!IsFiniteNumber(*d) || d->get<float>() < 0) {
                Log::Error(named + ": \"duration\" must be seconds >= 0; skipped");
                return;
            }
            tr.durationSeconds = d->get<float>();
        }
        // This must follow the hasExitTime override, which can take away the only trigger.
        if (tr.conditions.empty() && !tr.hasExitTime) {
            // It would fire on every pass; such a transition is a content mistake.
            Log::Error(named + ": has neither conditions nor an exit time; skipped");
            return;
        }
        layer.transitions.push_back(std::move(tr));
    }

    // Reads the states before the default state and the transitions, which refer to them by name.
    // A layer without usable states is still kept, with defaultState -1, so it has an index and
    // can be found by name.
    void ReadLayer(const json& l, size_t index) {
        std::string at = where_ + ": layer " + std::to_string(index);
        if (!l.is_object()) {
            Log::Error(at + ": not an object; skipped");
            return;
        }
        AnimatorLayer layer;
        layer.name = String(l, "name", "Layer " + std::to_string(index));
        at = where_ + ": layer \"" + layer.name + "\"";
        if (controller_.FindLayer(layer.name) >= 0) {
            Log::Error(at + " is declared twice; skipped");
            return;
        }
        if (auto w = l.find("weight"); w != l.end()) {
            if (IsFiniteNumber(*w))
                layer.defaultWeight = std::fmin(1.0f, std::fmax(0.0f, w->get<float>()));
            else
                Log::Warning(at + ": \"weight\" is not a number; using 1");
        }
        const std::string blending = String(l, "blending", "override");
        if (blending == "additive")
            layer.blending = AnimatorLayerBlending::Additive;
        else if (blending != "override")
            Log::Warning(at + ": unknown blending \"" + blending + "\"; using override");
        // Entries are stored as written; InMask() normalises them when bindings are made. An empty
        // array means the same as no mask.
        if (auto m = l.find("mask"); m != l.end()) {
            if (m->is_array()) {
                for (const json& p : *m)
                    if (p.is_string())
                        layer.mask.push_back(p.get<std::string>());
                    else
                        Log::Warning(at + ": mask entry " + p.dump() + " is not a path; ignored");
            } else {
                Log::Warning(at + ": \"mask\" is not an array; ignored");
            }
        }
        if (auto ik = l.find("ikPass"); ik != l.end() && ik->is_boolean()) layer.ikPass = ik->get<bool>();
        if (auto s = l.find("states"); s != l.end() && s->is_array())
            for (size_t i = 0; i < s->size(); ++i) ReadState((*s)[i], i, layer, at);
        if (!layer.states.empty()) layer.defaultState = 0;
        if (auto d = l.find("defaultState"); d != l.end()) {
            const int s = d->is_string() ? layer.FindState(d->get<std::string>()) : -1;
            if (s < 0)
                Log::Error(at + ": unknown default state " + d->dump() + "; using the first state");
            else
                layer.defaultState = s;
        }
        if (auto t = l.find("transitions"); t != l.end() && t->is_array())
            for (size_t i = 0; i < t->size(); ++i) ReadTransition((*t)[i], i, layer, at);
        layers_.push_back(std::move(layer));
    }

    AnimatorController& controller_;
    std::vector<AnimatorParameter>& params_;
    std::vector<AnimatorLayer>& layers_;
    std::vector<std::shared_ptr<const AnimationClip>>& clips_;
    std::string where_;
    // Points into the JSON passed to Run(), so it is valid only while that call lasts.
    const json* namedClips_ = nullptr;
    std::map<std::string, int> namedLoaded_;
    // The raw pointers stay valid and unique because clips_ shares ownership of each clip listed
    // here.
    std::map<const AnimationClip*, int> clipIndex_;
};

}  // namespace

int AnimatorLayer::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is what AnimatorCondition stores and what the runtime uses on its own params, so the
// order of parameters_ must not change after loading.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& where) {
    if (!j.is_object()) {
        Log::Error(where + ": a controller must be a JSON object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    try {
        // Parser writes straight into *c, so after an exception the parameters and layers pushed
        // so far remain; a layer being read at that moment is lost, as it is pushed last.
        Parser(*c, c->parameters_, c->layers_, c->clips_, where).Run(j);
    } catch (const std::exception& e) {
        // Only a bug in the checks above gets here; keep what loaded.
        Log::Error(where + ": " + e.what());
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& text, const std::string& where) {
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error(where + ": controller is not valid JSON");
        return nullptr;
    }
    return FromJson(j, where);
}

// A file that cannot be read gives nullptr. The resource path as given also serves as the prefix
// of the log lines.
std::shared_ptr<AnimatorController> AnimatorController::LoadResource(const std::filesystem::path& resourcesDir,
                                                                     const std::string& path) {
    std::optional<std::string> text = ReadRegularFile(resourcesDir / (path + ".controller.json"), "AnimatorController");
    if (!text) return nullptr;
    return FromJson(*text, path);
}

}  // namespace platform
