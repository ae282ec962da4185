// The embedded file's layout, and that the generator draws the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "res/ArtworkResources.h"

namespace {

// Packs two tiny pictures and looks them up again by id, then hands damaged copies of the same
// blob to the lookup, which must answer with an empty view. The last test runs the generator twice
// as a child process and compares the two outputs with each other and then with the embedded blob.
// Each test builds its own data, so their order does not matter.
std::vector<ArtworkPicture> TwoPictures()
{
    // 2 by 1 and 1 by 2 pixels both take 6 bytes, so a mix-up of width and height shows in the
    // sizes, not in the data length.
    ArtworkPicture a{7, 2, 1, {1, 2, 3, 4, 5, 6}};
    ArtworkPicture b{9, 1, 2, {10, 20, 30, 40, 50, 60}};
    return {a, b};
}

TEST(ArtworkBlob, FindsEachPackedPicture)
{
    const std::vector<std::uint8_t> blob = PackArtwork(TwoPictures());
    const ArtworkView b = FindInArtworkBlob(blob, 9);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.width, 1);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(b.rgb, b.rgb + 6), (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));
    const ArtworkView a = FindInArtworkBlob(blob, 7);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rgb[5], 6);
    EXPECT_TRUE(FindInArtworkBlob(blob, 8).empty());
}

TEST(ArtworkBlob, MalformedBlobsGiveNoPicture)
{
    const std::vector<std::uint8_t> blob = PackArtwork(TwoPictures());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> badMagic = blob;
    badMagic[0] = 'X';
    std::vector<std::uint8_t> hugeCount = blob;
    // Byte 11 is the last of the 12 header bytes that the "header only" case keeps.
    hugeCount[11] = 0x7F;
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<std::uint8_t>(blob.begin(), blob.begin() + 12)},
        {"last pixels cut off", std::vector<std::uint8_t>(blob.begin(), blob.end() - 1)},
        {"wrong magic", badMagic},
        {"count past the end", hugeCount},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FindInArtworkBlob(c.bytes, 9).empty()) << c.what;
}

TEST(ArtworkBlob, PackingRefusesPixelsThatDoNotMatchTheSize)
{
    std::vector<ArtworkPicture> pictures = TwoPictures();
    // Leaves 5 bytes for a 1 by 2 picture, which needs 1 * 2 * 3 = 6.
    pictures[1].rgb.pop_back();
    EXPECT_THROW(PackArtwork(pictures), std::invalid_argument);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArtworkGenerator, DrawsTheSameBytesOnEveryRunAsAreEmbedded)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kelvane-artgen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path first = dir / "first.bin", second = dir / "second.bin";
    for (const auto& out : {first, second}) {
        const std::string command = std::string("'") + KELVANE_ARTGEN + "' --out '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<std::uint8_t> a = ReadAll(first), b = ReadAll(second);
    std::filesystem::remove_all(dir);
    // ReadAll gives an empty vector for a file it cannot open, and two such vectors would compare
    // equal.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "two runs of the generator differ";
    const std::span<const std::uint8_t> embedded = EmbeddedArtworkBlob();
    // The form with both end iterators also fails when the lengths differ.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), embedded.begin(), embedded.end()))
        << "the embedded artwork is not what the generator draws";
}

} // namespace
