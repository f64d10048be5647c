#pragma once
// The bones of a figure template (Prefabs/Player/A001 and the like) without its game
// components: every object with its name and placement, and only the renderers kept, so render
// tests can pose the shipped rig without the game's systems.
#include <filesystem>
#include <string>

namespace testing_support {

// The template file as JSON text for TestWorld::FromJson.
std::string FigureRig(const std::filesystem::path& templateFile);

}  // namespace testing_support
