// Loading a picture as a drawing-layer bitmap, the way the screens load their artwork.
#include <gtest/gtest.h>

#include <algorithm>

#include "res/ArtworkResources.h"
#include "res/LoadResourceBitmap.h"

namespace {

// Loads pictures by number and compares the bitmaps with the embedded pixels and the catalogue
// entry under the same number. The tests cover size and colour, loading a picture twice, a colour
// that must come through exactly, and identifiers that give no bitmap. The pixel comparisons take
// the embedded rows as tightly packed, three bytes a pixel, red first.
TEST(LoadResourceBitmap, GivesTheEmbeddedPixelsAtTheCatalogueSize)
{
    for (int id : {191, 135, 139, 137, 154, 130, 167, 128}) {
        SCOPED_TRACE("id " + std::to_string(id));
        const CBitmap bitmap = LoadResourceBitmap(id);
        ASSERT_TRUE(bitmap.IsCreated());
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        const ArtworkEntry* entry = FindArtworkEntry(id);
        EXPECT_EQ(info.bmWidth, entry->width);
        EXPECT_EQ(info.bmHeight, entry->height);
        EXPECT_FALSE(bitmap.IsMonochrome());
        const ArtworkView view = FindArtworkPixels(id);
        for (auto [x, y] : {std::pair{0, 0}, {view.width / 2, view.height / 3}, {view.width - 1, view.height - 1}}) {
            // Rows follow each other without padding: in a picture 74 wide, pixel (2, 1) starts at
            // byte (1 * 74 + 2) * 3 = 228.
            const std::uint8_t* p = view.rgb + (static_cast<std::size_t>(y) * view.width + x) * 3;
            EXPECT_EQ(bitmap.GetPixel(x, y), RGB(p[0], p[1], p[2])) << "pixel " << x << "," << y;
        }
    }
}

TEST(LoadResourceBitmap, APictureLoadedAgainAfterItsPagesWereReleasedIsTheSame)
{
    // The loader lets the embedded pixels' pages go after a read; a second read
    // must find the same pixels, not zeros.
    for (int id : {191, 135, 128}) {
        SCOPED_TRACE("id " + std::to_string(id));
        const CBitmap first = LoadResourceBitmap(id);
        const CBitmap second = LoadResourceBitmap(id);
        ASSERT_TRUE(first.IsCreated());
        ASSERT_TRUE(second.IsCreated());
        const std::size_t count = static_cast<std::size_t>(first.Width()) * first.Height();
        ASSERT_EQ(count, static_cast<std::size_t>(second.Width()) * second.Height());
        EXPECT_TRUE(std::equal(first.Bits(), first.Bits() + count, second.Bits()));
        const ArtworkView view = FindArtworkPixels(id);
        // Halving before multiplying keeps the offset on a pixel's first byte: a count of 7 gives
        // 3 * 3 = 9, where 7 * 3 / 2 = 10 would start on green.
        const std::uint8_t* middle = view.rgb + count / 2 * 3;
        // Bits() holds red in the high colour byte, the reverse of what RGB() builds, so the
        // expected value is put together by hand.
        EXPECT_EQ(second.Bits()[count / 2], (std::uint32_t{middle[0]} << 16) | (std::uint32_t{middle[1]} << 8) | middle[2]);
    }
}

TEST(LoadResourceBitmap, KeyColourSurvivesAsTheBackgroundColour)
{
    const CBitmap dial = LoadResourceBitmap(140);
    EXPECT_EQ(dial.GetPixel(0, 0), RGB(99, 99, 99));
}

TEST(LoadResourceBitmap, UnknownIdentifierGivesAnEmptyBitmap)
{
    EXPECT_FALSE(LoadResourceBitmap(0).IsCreated());
    EXPECT_FALSE(LoadResourceBitmap(192).IsCreated());
    // Loading over a bitmap replaces it, and a failed load leaves it empty, not stale.
    CBitmap bitmap;
    ASSERT_TRUE(LoadResourceBitmap(bitmap, 137));
    EXPECT_EQ(bitmap.Width(), 74);
    ASSERT_TRUE(LoadResourceBitmap(bitmap, 138));
    EXPECT_EQ(bitmap.Width(), 147);
    EXPECT_FALSE(LoadResourceBitmap(bitmap, 4711));
    EXPECT_FALSE(bitmap.IsCreated());
}

} // namespace
