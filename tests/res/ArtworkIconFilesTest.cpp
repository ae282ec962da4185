// The icon theme's PNGs: kelvane-artgen --icon draws the application icon at the size asked.
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "platform/gdi/PngFile.h"
#include "res/ArtworkResources.h"

namespace {

class IconFiles : public ::testing::Test {
protected:
    // The generator's exit status for `--icon <args>`.
    int RunIcon(const std::string& args)
    {
        const std::string command = std::string("'") + KELVANE_ARTGEN + "' --icon " + args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TemporaryDirectory m_temporary{"kelvane-icons"};
    const std::filesystem::path m_dir = m_temporary.Path();
};

TEST_F(IconFiles, EachSizeIsDrawnAtThatSize)
{
    for (int size : {64, 128, 256}) {
        const std::string file = (m_dir / (std::to_string(size) + ".png")).string();
        ASSERT_EQ(RunIcon(std::to_string(size) + " '" + file + "'"), 0) << size;
        CBitmap icon;
        std::string error;
        ASSERT_TRUE(ReadPng(file, icon, &error)) << error;
        EXPECT_EQ(icon.Width(), size);
        EXPECT_EQ(icon.Height(), size);
    }
}

// A desktop's icons stand on whatever is behind them: the dial is opaque, the corners around
// it are clear, and its rim fades into them without a dark fringe of the square it once had.
TEST_F(IconFiles, EachSizeIsTheDialOnATransparentBackground)
{
    for (int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string file = (m_dir / (std::to_string(size) + ".png")).string();
        ASSERT_EQ(RunIcon(std::to_string(size) + " '" + file + "'"), 0);
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadRgbaPng(file, &rgba, &width, &height, &error)) << error;
        ASSERT_EQ(width, size);
        auto at = [&](int x, int y) { return &rgba[4 * (static_cast<std::size_t>(y) * size + x)]; };
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}, {size / 2, 0}})
            EXPECT_EQ(at(x, y)[3], 0) << "corner or edge " << x << "," << y;
        EXPECT_EQ(at(size / 2, size / 2)[3], 255) << "the hub";
        int partial = 0, dark = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint8_t* p = at(x, y);
                if (p[3] > 0 && p[3] < 255) {
                    ++partial;
                    dark += p[0] < 100; // the square's grey, not the rim's metal
                }
            }
        EXPECT_GT(partial, size) << "the rim is smoothed into the background";
        EXPECT_EQ(dark, 0) << "of " << partial << " rim pixels";
    }
}

// Where the 64-pixel file is opaque it is the icon resource itself, so the window and the
// menus show one dial; the resource keeps its square, as a window's icon has no alpha here.
TEST_F(IconFiles, TheSmallestIsTheEmbeddedIconsDial)
{
    const ArtworkView embedded = FindArtworkPixels(APPLICATION_ICON_ID);
    ASSERT_FALSE(embedded.empty());
    ASSERT_EQ(embedded.width, 64);
    const std::string file = (m_dir / "icon.png").string();
    ASSERT_EQ(RunIcon("64 '" + file + "'"), 0);
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadRgbaPng(file, &rgba, &width, &height));
    ASSERT_EQ(width, embedded.width);
    ASSERT_EQ(height, embedded.height);
    int opaque = 0;
    for (int y = 0; y < embedded.height; ++y)
        for (int x = 0; x < embedded.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * embedded.width + x;
            if (rgba[4 * i + 3] != 255)
                continue;
            ++opaque;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(rgba[4 * i + c], embedded.rgb[3 * i + c], 1) << x << "," << y;
        }
    EXPECT_GT(opaque, 64 * 64 / 2);
}

TEST_F(IconFiles, BadArgumentsAreUsageErrors)
{
    const std::string file = "'" + (m_dir / "icon.png").string() + "'";
    for (const std::string& args : {std::string("0 ") + file, "15 " + file, "1025 " + file, "64px " + file,
                                    "-64 " + file, "99999999999 " + file, std::string("64"), "64 " + file + " extra"})
        EXPECT_EQ(RunIcon(args), 2) << args;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "icon.png"));
    EXPECT_EQ(RunIcon("64 '" + (m_dir / "missing" / "icon.png").string() + "'"), 1);
}

} // namespace
