/*
 * Runs the drawing helpers on an off-screen buffer and compares pixels afterwards. The
 * TransparentCopy tests share a fixture: SetUp paints a pattern and keeps a copy of it in before,
 * each test then calls DrawTransparentBitmap, and pixels outside the picture or under its key
 * colour must still equal that copy. The remaining tests stand alone and check the split between
 * page and button bar and the attributes of the created font.
 */
#include "ScreenBuffer.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF KEY = TRANSPARENT_KEY_COLOUR;

// A 40 x 30 destination with a pattern of many colours, so any change shows.
class TransparentCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Red follows the column and green the row, at most 234 and 232, so no two pixels are
        // alike and a copy shifted by one pixel is noticed.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                buffer.dc.SetPixel(x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
        buffer.dc.SetBkColor(RGB(1, 2, 3));
        buffer.dc.SetTextColor(RGB(4, 5, 6));
        buffer.dc.SetBkMode(OPAQUE);
        before.CreateBitmap(40, 30, 1, 32, nullptr);
        Snapshot(before);
    }

    void Snapshot(CBitmap& into)
    {
        std::uint32_t* p = into.Bits();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                p[y * 40 + x] = PixelFromColor(buffer.At(x, y));
    }

    // colourAt is a plain function pointer, so only lambdas without captures fit; KEY can be used
    // in them because it is a namespace constant.
    static CBitmap Picture(int w, int h, COLORREF (*colourAt)(int, int))
    {
        CBitmap b;
        b.CreateBitmap(w, h, 1, 32, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Bits()[y * w + x] = PixelFromColor(colourAt(x, y));
        return b;
    }

    // Both colours must come back and the buffer's own bitmap must be selected again. The
    // background mode is different: SetUp sets OPAQUE, yet TRANSPARENT is expected after a copy.
    void ExpectStateRestored()
    {
        EXPECT_EQ(buffer.dc.GetBkColor(), RGB(1, 2, 3));
        EXPECT_EQ(buffer.dc.GetTextColor(), RGB(4, 5, 6));
        EXPECT_EQ(buffer.dc.GetBkMode(), TRANSPARENT);
        EXPECT_EQ(buffer.dc.GetCurrentBitmap(), &buffer.bitmap);
    }

    ScreenBuffer buffer{20, 15}; // a 40 x 30 bitmap
    CBitmap before;
};

TEST_F(TransparentCopy, AllKeyPictureLeavesTheDestinationUnchanged)
{
    CBitmap picture = Picture(25, 20, [](int, int) { return KEY; });
    DrawTransparentBitmap(&buffer.dc, 5, 4, &picture, 25, 20);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(buffer.At(x, y), before.GetPixel(x, y)) << "(" << x << ", " << y << ")";
    ExpectStateRestored();
}

TEST_F(TransparentCopy, PictureWithoutTheKeyIsCopiedUnchanged)
{
    // Colours next to the key, and black and white, must not be mistaken for it.
    CBitmap picture = Picture(25, 20, [](int x, int y) {
        const COLORREF near[] = {RGB(99, 99, 98), RGB(100, 99, 99), RGB(0, 0, 0), RGB(255, 255, 255),
                                 RGB(99, 98, 99)};
        // Remainders 0 to 4 pick a colour from the table; 5 gives a gradient, so misplaced pixels
        // show as well.
        return (x + y) % 6 == 5 ? RGB(x * 10, y * 12, 7) : near[(x + y) % 6];
    });
    DrawTransparentBitmap(&buffer.dc, 5, 4, &picture, 25, 20);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The 25 x 20 picture at (5, 4) covers columns 5 to 29 and rows 4 to 23.
            const bool inside = x >= 5 && x < 30 && y >= 4 && y < 24;
            const COLORREF expected = inside ? picture.GetPixel(x - 5, y - 4) : before.GetPixel(x, y);
            ASSERT_EQ(buffer.At(x, y), expected) << "(" << x << ", " << y << ")";
        }
    ExpectStateRestored();
}

TEST_F(TransparentCopy, KeyPixelsShowWhatIsBeneathAndOthersThePicture)
{
    CBitmap picture = Picture(10, 10, [](int x, int y) { return (x + y) % 2 ? KEY : RGB(200, 10, 10); });
    DrawTransparentBitmap(&buffer.dc, 38, 25, &picture, 10, 10); // runs off the right and bottom
    for (int y = 25; y < 30; ++y)
        for (int x = 38; x < 40; ++x) {
            // Parity counts from the picture's corner: (38, 25) is its (0, 0) and red, (39, 25)
            // its (1, 0) and key.
            const bool key = ((x - 38) + (y - 25)) % 2 != 0;
            ASSERT_EQ(buffer.At(x, y), key ? before.GetPixel(x, y) : RGB(200, 10, 10)) << "(" << x << ", " << y << ")";
        }
    EXPECT_EQ(buffer.At(37, 25), before.GetPixel(37, 25));
    ExpectStateRestored();
}

TEST_F(TransparentCopy, EmptyPictureDrawsNothing)
{
    CBitmap empty;
    DrawTransparentBitmap(&buffer.dc, 0, 0, &empty, 10, 10);
    DrawTransparentBitmap(&buffer.dc, 0, 0, nullptr, 10, 10);
    // The picture is a usable one here, so the null destination alone has to stop the call.
    DrawTransparentBitmap(nullptr, 0, 0, &before, 10, 10);
    EXPECT_EQ(buffer.At(3, 3), before.GetPixel(3, 3));
    EXPECT_EQ(buffer.dc.GetBkColor(), RGB(1, 2, 3));
}

TEST(ScreenFrame, BarBoundaryRows)
{
    const struct {
        int width, height;
        bool large;
        // The bar takes 48 rows in the small layout and 96 in the large one: 320 - 48 - 1 = 271,
        // 640 - 96 - 1 = 543, 480 - 96 - 1 = 383.
        int lastPageRow;
    } cases[] = {{240, 320, false, 271}, {480, 640, true, 543}, {640, 480, true, 383}};
    for (const auto& c : cases) {
        ScreenBuffer buffer(c.width, c.height);
        FillScreenFrame(buffer.dc, buffer.window, c.large);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        for (int x : {0, c.width / 2, c.width - 1}) {
            EXPECT_EQ(buffer.At(x, 0), BACKGROUND_COLOUR);
            EXPECT_EQ(buffer.At(x, c.lastPageRow), BACKGROUND_COLOUR) << Hex(buffer.At(x, c.lastPageRow));
            EXPECT_EQ(buffer.At(x, c.lastPageRow + 1), BUTTON_BAR_COLOUR) << Hex(buffer.At(x, c.lastPageRow + 1));
            EXPECT_EQ(buffer.At(x, c.height - 1), BUTTON_BAR_COLOUR);
        }
        // Beyond the window the buffer is not touched.
        EXPECT_EQ(buffer.At(c.width, 0), RGB(0, 0, 0));
        EXPECT_EQ(buffer.dc.GetBkColor(), BACKGROUND_COLOUR);
    }
}

TEST(DashboardFont, FollowsTheConvention)
{
    CFont font;
    ASSERT_TRUE(CreateDashboardFont(font, 20, FW_BOLD));
    LOGFONTW description{};
    ASSERT_NE(font.GetLogFont(&description), 0);
    // A positive height in a LOGFONT is that of the character cell; a negative one would mean the
    // character height.
    EXPECT_EQ(description.lfHeight, 20);
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_EQ(description.lfPitchAndFamily, 0x20);
    EXPECT_EQ(description.lfWidth, 0);
    EXPECT_EQ(description.lfItalic, 0);
    EXPECT_EQ(description.lfCharSet, 0);
    EXPECT_EQ(std::wstring(description.lfFaceName), L"MS Sans Serif");
}

} // namespace
