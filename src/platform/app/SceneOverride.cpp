/*
 * Turns one command-line assignment into writes on live components. ParseSceneOverride checks the
 * form and normalises the value to JSON text without looking at any scene; ApplySceneOverride
 * later resolves the type and field names, gathers the matching components and lets the field's
 * own reader accept or refuse the value.
 */
#include "platform/app/SceneOverride.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace {
bool IsIdentifier(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Depth first, an object's own components before its children's. Types are compared by address, so
// the match is exact and needs the registry's own ComponentType.
void Collect(SceneObject& o, const ComponentType& type, std::vector<Component*>& out) {
    for (const auto& c : o.Components())
        if (&c->Type() == &type) out.push_back(c.get());
    for (const auto& child : o.Children()) Collect(*child, type, out);
}
}  // namespace

std::optional<SceneOverride> ParseSceneOverride(const std::string& text, std::string& error) {
    const size_t eq = text.find('=');
    const size_t dot = text.find('.');
    // The first dot must come before the first equals sign; later ones belong to the value.
    // "Player.speed=2.5" splits into Player, speed and 2.5, while "speed=2.5" is refused.
    if (eq == std::string::npos || dot == std::string::npos || dot > eq) {
        error = "--set expects Type.field=value, got \"" + text + "\"";
        return std::nullopt;
    }
    SceneOverride o;
    o.type = text.substr(0, dot);
    o.field = text.substr(dot + 1, eq - dot - 1);
    o.text = text;
    if (!IsIdentifier(o.type) || !IsIdentifier(o.field)) {
        error = "--set expects Type.field=value with plain names, got \"" + text + "\"";
        return std::nullopt;
    }
    const std::string value = text.substr(eq + 1);
    // Parsing without exceptions gives a discarded value on bad JSON. So 2.5 becomes a number and
    // true a boolean, but a bare word becomes a string; text that reads as a number needs its own
    // quotes to stay a string.
    nlohmann::json j = nlohmann::json::parse(value, nullptr, false);
    if (j.is_discarded()) j = value;
    o.valueJson = j.dump();
    return o;
}

int ApplySceneOverride(SceneObject& root, const SceneOverride& o) {
    const ComponentType* type = ComponentRegistry::Find(o.type);
    if (!type) {
        Log::Error("--set " + o.text + ": no component type named \"" + o.type + "\"");
        return 0;
    }
    const FieldInfo* field = nullptr;
    std::string names;
    // The loop runs to the end even after a match, because the error below lists all the names.
    for (const FieldInfo& f : *type->fields) {
        if (f.name == o.field) field = &f;
        names += (names.empty() ? "" : ", ") + f.name;
    }
    if (!field) {
        Log::Error("--set " + o.text + ": " + o.type + " has no stored field \"" + o.field +
                   "\" (its fields: " + (names.empty() ? "none" : names) + ")");
        return 0;
    }
    std::vector<Component*> targets;
    Collect(root, *type, targets);
    if (targets.empty()) {
        Log::Error("--set " + o.text + ": the start scene has no " + o.type);
        return 0;
    }
    // Parses without a guard: valueJson must be valid JSON, as ParseSceneOverride leaves it, or
    // this throws.
    const nlohmann::json value = nlohmann::json::parse(o.valueJson);
    int set = 0;
    for (Component* c : targets) {
        if (field->read(value, c, nullptr))
            ++set;
        else
            Log::Error("--set " + o.text + ": " + o.valueJson + " is not a valid " + o.type + "." + o.field + " (on " +
                       c->GetSceneObject().Path() + ")");
    }
    return set;
}

}  // namespace platform
