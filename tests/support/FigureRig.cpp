/*
 * Parses a template into a JSON tree, rebuilds it recursively from a short list of kept keys, and
 * serialises the result back to text.
 */
#include "support/FigureRig.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace testing_support {

namespace {

nlohmann::json Strip(const nlohmann::json& node) {
    nlohmann::json out = nlohmann::json::object();
    // A key the node lacks stays absent in the copy, not written as null.
    for (const char* key : {"name", "position", "rotation", "scale"})
        if (node.contains(key)) out[key] = node[key];
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : node.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "SkinnedMeshRenderer" || c.value("type", "") == "MeshRenderer")
            components.push_back(c);
    if (!components.empty()) out["components"] = components;
    nlohmann::json children = nlohmann::json::array();
    // Children are copied even when they have no renderer, so the hierarchy keeps its shape and
    // order.
    for (const auto& c : node.value("children", nlohmann::json::array())) children.push_back(Strip(c));
    if (!children.empty()) out["children"] = children;
    return out;
}

}  // namespace

std::string FigureRig(const std::filesystem::path& templateFile) {
    std::ifstream in(templateFile);
    // A file that can't be opened reads as empty input, which makes parse throw.
    return Strip(nlohmann::json::parse(in)).dump();
}

}  // namespace testing_support
