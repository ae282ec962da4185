// The icon theme's PNGs: kelvane-artgen --icon draws the application icon at the size asked.
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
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

// The 64-pixel file is the icon resource itself, so the window and the menus show one picture.
TEST_F(IconFiles, TheSmallestIsTheEmbeddedIcon)
{
    const ArtworkView embedded = FindArtworkPixels(APPLICATION_ICON_ID);
    ASSERT_FALSE(embedded.empty());
    ASSERT_EQ(embedded.width, 64);
    const std::string file = (m_dir / "icon.png").string();
    ASSERT_EQ(RunIcon("64 '" + file + "'"), 0);
    CBitmap icon;
    ASSERT_TRUE(ReadPng(file, icon));
    ASSERT_EQ(icon.Width(), embedded.width);
    ASSERT_EQ(icon.Height(), embedded.height);
    for (int y = 0; y < embedded.height; ++y)
        for (int x = 0; x < embedded.width; ++x) {
            const std::uint8_t* rgb = embedded.rgb + 3 * (static_cast<std::size_t>(y) * embedded.width + x);
            const std::uint32_t expected = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
            ASSERT_EQ(icon.Bits()[static_cast<std::size_t>(y) * embedded.width + x] & 0xFFFFFF, expected)
                << x << "," << y;
        }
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
