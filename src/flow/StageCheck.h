#pragma once
// The stage checker for content authors: builds each stage file with its templates in a
// headless engine of its own (no window, no run, no frame) and reports every fault it finds,
// each with the file and the number of the stage object it concerns. The component types must
// be registered before a check.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

struct StageFault {
    std::string file;
    int entry = 0;        // 1-based index of the stage object in "objs"; 0 = the file as a whole
    std::string message;  // what is wrong, naming the object path inside a template if any
};

class StageCheck {
public:
    // Every fault of the stage file at `file`, its templates read from assetRoot/Resources.
    static std::vector<StageFault> CheckFile(const std::filesystem::path& assetRoot, const std::filesystem::path& file);
    // The same for a stage file's text; `file` names it in the faults.
    static std::vector<StageFault> CheckText(const std::filesystem::path& assetRoot, const std::string& text,
                                             const std::string& file);

    // "<file>: entry <n>: <message>" ("<file>: <message>" for the file as a whole).
    static std::string Format(const StageFault& fault);

    // The shipped stage files under an asset root: StreamingAssets/Map/default/1.txt .. 20.txt.
    static std::vector<std::filesystem::path> ShippedFiles(const std::filesystem::path& assetRoot);

    // Checks `files` (the shipped ones when empty), prints each fault and a summary line to
    // `out`; returns the process exit code: 0 when no file has a fault, 1 otherwise.
    static int Run(const std::filesystem::path& assetRoot, const std::vector<std::filesystem::path>& files,
                   std::ostream& out);

    // How far below an enemy's feet the ground may lie, in world units.
    static constexpr float GROUND_TOLERANCE = 0.3f;
};
