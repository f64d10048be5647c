#pragma once
// "--set Type.field=value": a stored-field value given on the command line for every
// component of a registered type in the start scene. The value is JSON when it parses as
// JSON, else the text itself as a JSON string ("--set SDKController.urlAds=http://x/ads").
#include <optional>
#include <string>

namespace platform {

class SceneObject;

struct SceneOverride {
    std::string type;
    std::string field;
    std::string valueJson;  // the value as JSON text
    std::string text;       // as given, for messages
};

// nullopt with `error` set when the text is not of the form Type.field=value.
std::optional<SceneOverride> ParseSceneOverride(const std::string& text, std::string& error);

// Sets the field on every component of that type in the tree (inactive objects included).
// Returns how many were set; logs an error (and returns 0) for an unknown type or field, a
// value of the wrong shape, or a tree without such a component.
int ApplySceneOverride(SceneObject& root, const SceneOverride& override);

}  // namespace platform
