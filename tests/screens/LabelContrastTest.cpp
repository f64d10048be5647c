// Every label the screens ship is readable over anything: its outline contrasts with its
// colour by at least 4.5 : 1 (the common accessibility bar for text), so whether the label
// sits on a panel or over the bright sky, the glyphs stand out from what touches them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double Luminance(const json& rgb) {
    return 0.2126 * Channel(rgb.at(0).get<double>()) + 0.7152 * Channel(rgb.at(1).get<double>()) +
           0.0722 * Channel(rgb.at(2).get<double>());
}

double Contrast(const json& a, const json& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Label {
    std::string where;
    json text;
};

void Collect(const json& node, const std::string& path, std::vector<Label>& out) {
    const std::string here = path + "/" + node.value("name", "?");
    for (const json& c : node.value("components", json::array()))
        if (c.value("type", "") == "Text") out.push_back({here, c});
    for (const json& child : node.value("children", json::array())) Collect(child, here, out);
}

}  // namespace

TEST(LabelContrast, EveryShippedLabelHasAContrastingOutline) {
    const std::filesystem::path assets(SLOWFIRE_SOURCE_ASSETS);
    std::vector<std::filesystem::path> files = {assets / "Scenes" / "Start.json"};
    for (const auto& e : std::filesystem::recursive_directory_iterator(assets / "Resources" / "Prefabs" / "UI"))
        if (e.path().extension() == ".json" && e.path().string().find(".controller") == std::string::npos)
            files.push_back(e.path());
    std::vector<Label> labels;
    for (const auto& f : files) {
        std::ifstream in(f);
        const json doc = json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << f;
        Collect(doc, f.filename().string(), labels);
    }
    ASSERT_FALSE(labels.empty());
    for (const Label& l : labels) {
        SCOPED_TRACE(l.where);
        ASSERT_TRUE(l.text.contains("color"));
        ASSERT_TRUE(l.text.contains("outlineColor"));
        EXPECT_GE(l.text.value("outlineWidth", 0.0), 2.0);
        EXPECT_GE(l.text["outlineColor"].at(3).get<double>(), 0.9);
        EXPECT_GE(Contrast(l.text["color"], l.text["outlineColor"]), 4.5);
    }
}
