/*
 * Compares small frames built in memory to check which parts are reported as changed and how those
 * parts are packed for sending. Changes are gathered in bands of 16 rows, each as wide as its
 * changed pixels, and touching bands become one rectangle. A patch is the new pixels of those
 * rectangles stacked in one bitmap, plus a text that says where each belongs.
 */
#include "remote/FramePatch.h"

#include <gtest/gtest.h>

namespace {

CBitmap Filled(int width, int height, std::uint32_t colour)
{
    CBitmap bitmap;
    bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    std::fill(bitmap.Bits(), bitmap.Bits() + width * height, colour);
    return bitmap;
}

// Row-major index with no range check, so x and y must lie inside the bitmap.
void Set(CBitmap& bitmap, int x, int y, std::uint32_t colour) { bitmap.Bits()[y * bitmap.Width() + x] = colour; }

} // namespace

TEST(FramePatch, ChangedBandsBecomeRectanglesAsWideAsTheirChanges)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels; // changed (x, y)
        // Each is x, y, width, height. Pixels (4, 1) and (50, 14) share rows 0 to 15, so the width
        // is 50 - 4 + 1 = 47. Pixel (63, 99) falls in the band from row 96, which has only 4 of
        // the 100 rows left.
        std::vector<PatchRect> rects;
    } cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{10, 3}}, {{10, 0, 1, 16}}},
        {"two in one band", {{4, 1}, {50, 14}}, {{4, 0, 47, 16}}},
        {"adjacent bands join", {{5, 15}, {9, 16}}, {{5, 0, 5, 32}}},
        {"apart stay apart", {{5, 0}, {7, 40}}, {{5, 0, 1, 16}, {7, 32, 1, 16}}},
        {"the last band is short", {{63, 99}}, {{63, 96, 1, 4}}},
        {"the corners", {{0, 0}, {63, 0}}, {{0, 0, 64, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CBitmap before = Filled(64, 100, 0x112233);
        CBitmap after = Filled(64, 100, 0x112233);
        for (auto [x, y] : c.pixels)
            Set(after, x, y, 0xFF0000);
        EXPECT_EQ(ChangedRects(before, after), c.rects);
    }
}

TEST(FramePatch, ThePatchHoldsTheNewPixelsStackedAndSaysWhere)
{
    const CBitmap before = Filled(64, 100, 0);
    CBitmap after = Filled(64, 100, 0);
    Set(after, 5, 0, 1);
    Set(after, 7, 40, 2);
    CBitmap stacked;
    std::string rects;
    ASSERT_TRUE(MakePatch(before, after, &stacked, &rects));
    EXPECT_EQ(rects, "5,0,1,16;7,32,1,16");
    ASSERT_EQ(stacked.Width(), 1);
    ASSERT_EQ(stacked.Height(), 32);
    EXPECT_EQ(stacked.Bits()[0], 1u);   // (5, 0) on the first row
    EXPECT_EQ(stacked.Bits()[24], 2u);  // (7, 40): band 32 + 8 rows, under the first 16
    EXPECT_EQ(stacked.Bits()[1], 0u);
}

TEST(FramePatch, AWholeFrameWhenMostChangedOrTheSizeDiffers)
{
    const CBitmap before = Filled(64, 100, 0);
    const CBitmap after = Filled(64, 100, 5);
    CBitmap stacked;
    std::string rects;
    EXPECT_FALSE(MakePatch(before, after, &stacked, &rects));
    // A frame of another size cannot be patched, whatever its pixels.
    EXPECT_FALSE(MakePatch(Filled(32, 100, 0), after, &stacked, &rects));
    // Nothing changed: an empty patch, which is cheaper than anything.
    EXPECT_TRUE(MakePatch(after, after, &stacked, &rects));
    EXPECT_EQ(rects, "");
}
