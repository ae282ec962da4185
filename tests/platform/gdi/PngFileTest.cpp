/*
 * Checks that bitmaps survive being written as PNG and read back, that failed reads and writes are
 * reported, and that the comparison used for this finds the right pixels. GoogleTest builds a new
 * fixture for each file test, so each gets its own temporary directory and can reuse file names
 * freely. The colour round trip is judged by CompareBitmaps, which the last test checks against
 * pixels set by hand; if both fail, look at the comparison first.
 */
#include "platform/gdi/BitmapCompare.h"
#include "platform/gdi/PngFile.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class PngFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    TemporaryDirectory m_temporary{"kelvane-png"};
    // Must stay below m_temporary: members are initialised in the order they are declared, and
    // this one reads the other.
    const std::filesystem::path m_dir = m_temporary.Path();
};

TEST_F(PngFileTest, ColourBitmapRoundTripsExactly)
{
    Canvas c(37, 21);
    // The channels vary separately, so swapped channels or axes show up: x * 7 reaches 252, y * 12
    // reaches 240, and the product is cut to a byte, as 36 * 20 = 720 becomes 208.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            c.dc.SetPixel(x, y, RGB(x * 7, y * 12, (x * y) & 0xFF));
    std::string error;
    ASSERT_TRUE(WritePng(c.bitmap, Path("a.png"), &error)) << error;
    CBitmap back;
    ASSERT_TRUE(ReadPng(Path("a.png"), back, &error)) << error;
    const BitmapDifference diff = CompareBitmaps(c.bitmap, back);
    EXPECT_TRUE(diff.Matches()) << diff.Describe();
}

TEST_F(PngFileTest, MonochromeBitmapIsWrittenBlackAndWhite)
{
    // The highest bit is the leftmost pixel, so 101 reads white, black, white. The second byte
    // pads the row to 16 bits.
    const std::uint8_t bits[] = {0b10100000, 0};
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(3, 1, 1, 1, bits));
    ASSERT_TRUE(WritePng(mono, Path("m.png")));
    CBitmap back;
    ASSERT_TRUE(ReadPng(Path("m.png"), back));
    EXPECT_FALSE(back.IsMonochrome());
    EXPECT_EQ(back.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(back.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(back.GetPixel(2, 0), RGB(255, 255, 255));
}

TEST_F(PngFileTest, FailuresSayWhyAndKeepTheBitmap)
{
    CBitmap kept;
    ASSERT_TRUE(kept.CreateBitmap(2, 2, 1, 32, nullptr));
    std::string error;
    EXPECT_FALSE(ReadPng(Path("missing.png"), kept, &error));
    EXPECT_FALSE(error.empty());
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // ReadPng opens it.
    std::ofstream(Path("junk.png")) << "not a picture";
    EXPECT_FALSE(ReadPng(Path("junk.png"), kept, &error));
    EXPECT_EQ(kept.Width(), 2) << "a failed read leaves the bitmap as it was";

    CBitmap empty;
    EXPECT_FALSE(WritePng(empty, Path("e.png"), &error));
    EXPECT_FALSE(WritePng(kept, Path("no/such/folder/x.png"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(BitmapCompare, ReportsTheFirstPixelBeyondTheTolerance)
{
    Canvas a(5, 4, RGB(100, 100, 100)), b(5, 4, RGB(100, 100, 100));
    b.dc.SetPixel(1, 0, RGB(102, 100, 100));  // within a tolerance of 2
    b.dc.SetPixel(3, 2, RGB(100, 100, 110));
    b.dc.SetPixel(4, 3, RGB(0, 100, 100));
    EXPECT_EQ(CompareBitmaps(a.bitmap, b.bitmap).differingPixels, 3);
    // The pixel at (1, 0) is off by exactly 2 and passes; those off by 10 and 100 remain, and (3,
    // 2) comes first.
    const BitmapDifference diff = CompareBitmaps(a.bitmap, b.bitmap, 2);
    EXPECT_FALSE(diff.Matches());
    EXPECT_EQ(diff.differingPixels, 2);
    EXPECT_EQ(diff.firstX, 3);
    EXPECT_EQ(diff.firstY, 2);
    EXPECT_EQ(diff.actual, RGB(100, 100, 110));
    EXPECT_NE(diff.Describe().find("(3, 2)"), std::string::npos) << diff.Describe();

    Canvas small(4, 4);
    EXPECT_FALSE(CompareBitmaps(a.bitmap, small.bitmap).Matches());
    EXPECT_TRUE(CompareBitmaps(a.bitmap, a.bitmap).Matches());
}

} // namespace
