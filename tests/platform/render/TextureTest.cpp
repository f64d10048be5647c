#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A PNG of one colour; a few hundred bytes however long its edge.
void WritePng(const std::filesystem::path& file, int width, int height) {
    const std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    ASSERT_NE(stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4), 0);
}

// A small file may describe a huge picture: one over the limit on either edge is refused from
// its header and logged; the renderer's own limit lowers it further.
TEST(Texture, ImagesOverTheEdgeLimitAreRefusedAndLogged) {
    testing_support::TempDir dir;
    const struct {
        int width, height, rendererLimit;
        bool loads;
    } cases[] = {
        {4096, 2, 0, true}, {4097, 2, 0, false}, {2, 5000, 0, false}, {4096, 2, 16384, true},
        {64, 64, 64, true}, {65, 1, 64, false},  {1, 65, 64, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name + " under a renderer limit of " + std::to_string(c.rendererLimit));
        WritePng(dir.Path() / (name + ".png"), c.width, c.height);
        Texture::SetRendererLimit(c.rendererLimit);
        LogCapture log;
        std::shared_ptr<Texture> t = Texture::LoadResource(dir.Path(), name);
        Texture::SetRendererLimit(0);
        if (c.loads) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->Width(), c.width);
            EXPECT_EQ(t->Height(), c.height);
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        } else {
            EXPECT_EQ(t, nullptr);
            EXPECT_TRUE(log.Contains(LogLevel::Error, name + ".png is " + std::to_string(c.width) + " x " +
                                                          std::to_string(c.height) + " pixels, over the limit"));
        }
    }
}

}  // namespace
