/*
 * Runs block transfers between contexts and compares the resulting pixels with colours worked out
 * by hand or by a second formula in the test. Source pixels often carry their own coordinates as
 * colours, so a wrong pixel also tells which sample was read. Plain copies come first, then scaled
 * and keyed ones and conversion between colour and monochrome, and last a chain of four copies
 * that relies on that conversion. Case tables are walked with new canvases per entry, because a
 * transfer changes its destination.
 */
#include "platform/gdi/CDC.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Three equal channels read the same in either byte order, so this colour cannot reveal swapped
// red and blue. Near misses such as RGB(99, 99, 98) are set beside it to show that the comparison
// is exact.
constexpr COLORREF KEY = RGB(99, 99, 99);

TEST(GdiBitBlt, RasterOperationsCombineSourceAndDestination)
{
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF destination, source, expected;
    };
    // The inputs are the same in each row, so the results differ by operation alone. For red, 0x12
    // and 0xF0 give 0xE2 by exclusive or, 0x10 by and, 0xF2 by or; DSTINVERT ignores the source
    // and turns 0x12 into 0xED.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xF0, 0x0F, 0xAA)},
        {"SRCINVERT", SRCINVERT, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xE2, 0x3B, 0xFC)},
        {"SRCAND", SRCAND, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x10, 0x04, 0x02)},
        {"SRCPAINT", SRCPAINT, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xF2, 0x3F, 0xFE)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x0F, 0xF0, 0x55)},
        {"DSTINVERT", DSTINVERT, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xED, 0xCB, 0xA9)},
        {"BLACKNESS", BLACKNESS, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0, 0, 0)},
        {"WHITENESS", WHITENESS, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        Canvas dst(6, 6, c.destination);
        Canvas src(6, 6, c.source);
        ASSERT_TRUE(dst.dc.BitBlt(1, 1, 3, 3, &src.dc, 0, 0, c.rop)) << c.name;
        // The right and bottom edges are exclusive: a 3 x 3 block at (1, 1) has (3, 3) as its last
        // pixel and (4, 4) as the first one outside.
        EXPECT_EQ(dst.At(1, 1), c.expected) << c.name;
        EXPECT_EQ(dst.At(3, 3), c.expected) << c.name;
        EXPECT_EQ(dst.At(0, 0), c.destination) << c.name << ": outside the block";
        EXPECT_EQ(dst.At(4, 4), c.destination) << c.name << ": outside the block";
    }
}

TEST(GdiBitBlt, PatternCopyUsesTheSelectedBrush)
{
    Canvas dst(6, 6);
    CBrush brush(RGB(10, 20, 30));
    dst.dc.SelectObject(&brush);
    // PATCOPY reads no source, so a null context is accepted here, while the next test expects
    // SRCCOPY to refuse one. The colour comes from the brush selected into the destination.
    ASSERT_TRUE(dst.dc.BitBlt(2, 2, 2, 2, nullptr, 0, 0, PATCOPY));
    EXPECT_EQ(dst.At(2, 2), RGB(10, 20, 30));
    EXPECT_EQ(dst.At(4, 4), RGB(0, 0, 0));
}

TEST(GdiBitBlt, RefusesUnknownOperationsAndMissingSources)
{
    Canvas dst(4, 4);
    Canvas src(4, 4);
    // Each call spoils one argument and leaves the others good, so the reason for the refusal is
    // known: the operation, a null source, a source context not created, a negative width.
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, &src.dc, 0, 0, 0x00BB0226 /* MERGEPAINT */));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    CDC notCreated;
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 4, 4, &notCreated, 0, 0, SRCCOPY));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, -1, 4, &src.dc, 0, 0, SRCCOPY));
}

TEST(GdiBitBlt, ClipsAtEveryEdgeOfDestinationAndSource)
{
    // The source is a gradient so each copied pixel tells where it came from.
    Canvas src(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src.dc.SetPixel(x, y, RGB(x, y, 1));

    struct Case {
        const char* name;
        int x, y, w, h, xs, ys;
    };
    // The call succeeds even for "far away", where nothing is left to copy. In "left" the block
    // spans x -3 to 2, so targets 0 to 2 show source columns 3 to 5. In "source left/top" the
    // source starts at (-2, -3), so only targets x 2 to 4, y 3 to 4 change.
    const Case cases[] = {
        {"left", -3, 2, 6, 4, 0, 0},   {"top", 2, -3, 4, 6, 0, 0},
        {"right", 6, 2, 10, 4, 0, 0},  {"bottom", 2, 6, 4, 10, 0, 0},
        {"all sides", -5, -5, 30, 30, 0, 0}, {"source left/top", 0, 0, 5, 5, -2, -3},
        {"source right/bottom", 0, 0, 8, 8, 6, 7}, {"far away", 1000000, -1000000, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        Canvas dst(8, 8, RGB(200, 200, 200));
        ASSERT_TRUE(dst.dc.BitBlt(c.x, c.y, c.w, c.h, &src.dc, c.xs, c.ys, SRCCOPY)) << c.name;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = x - c.x + c.xs, sy = y - c.y + c.ys;
                const bool inBlock = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const bool inSource = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
                const COLORREF expected = inBlock && inSource ? RGB(sx, sy, 1) : RGB(200, 200, 200);
                ASSERT_EQ(dst.At(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(GdiBitBlt, OverlappingCopyWithinOneBitmapMovesTheBlockIntact)
{
    Canvas c(8, 1);
    for (int x = 0; x < 8; ++x)
        c.dc.SetPixel(x, 0, RGB(x + 1, 0, 0));
    ASSERT_TRUE(c.dc.BitBlt(2, 0, 5, 1, &c.dc, 0, 0, SRCCOPY));
    // Pixels 0 to 4 land on 2 to 6, and 7 lies outside the block. Copying in place from the left
    // would read pixels 2 to 4 after they were overwritten and give 1, 2, 1, 2, 1, 2, 1, 8.
    const int expected[] = {1, 2, 1, 2, 3, 4, 5, 8};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.At(x, 0), RGB(expected[x], 0, 0)) << "x " << x;
}

TEST(GdiStretchBlt, EqualSizesCopyExactly)
{
    Canvas src(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            src.dc.SetPixel(x, y, RGB(x * 5, y * 5, (x * 7 + y * 3) & 0xFF));
    Canvas dst(50, 50, RGB(1, 2, 3));
    // With equal sizes the centre of target i falls on sample ((2i + 1) * 48) / 96 = i, so a
    // scaled call has to match a plain copy. The block leaves a border of one pixel.
    ASSERT_TRUE(dst.dc.StretchBlt(1, 1, 48, 48, &src.dc, 0, 0, 48, 48, SRCCOPY));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(dst.At(x + 1, y + 1), src.At(x, y)) << "(" << x << ", " << y << ")";
    EXPECT_EQ(dst.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(dst.At(49, 49), RGB(1, 2, 3));
}

TEST(GdiStretchBlt, NearestNeighbourScalesToFillTheTargetExactly)
{
    // Column i of the source has red i, row j green j: each target pixel names its sample.
    Canvas src(98, 98);
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 98; ++x)
            src.dc.SetPixel(x, y, RGB(x, y, 7));

    struct Case {
        int srcSize, dstSize;
        bool cornersReached;  // halving samples pixel centres, so it skips the first column
    };
    // From 98 to 96 two columns are dropped: offset 23 samples 23 but offset 24 samples 49 * 98 /
    // 192 = 25, and offsets 71 and 72 sample 72 and 74. From 98 to 48 offset 0 samples 98 / 96 = 1
    // and offset 47 samples 96, so neither outermost column is reached.
    for (const Case c : {Case{98, 96, true}, Case{48, 96, true}, Case{98, 48, false}}) {
        Canvas dst(100, 100, RGB(250, 250, 250));
        ASSERT_TRUE(dst.dc.StretchBlt(2, 2, c.dstSize, c.dstSize, &src.dc, 0, 0, c.srcSize, c.srcSize, SRCCOPY));
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= 2 && x < 2 + c.dstSize && y >= 2 && y < 2 + c.dstSize;
                // The source pixel under the centre of the target pixel.
                const int sx = ((2 * (x - 2) + 1) * c.srcSize) / (2 * c.dstSize);
                const int sy = ((2 * (y - 2) + 1) * c.srcSize) / (2 * c.dstSize);
                // Outside the block sx and sy mean nothing and can be negative, so they must not
                // be used unless inside holds.
                const COLORREF expected = inside ? RGB(sx, sy, 7) : RGB(250, 250, 250);
                ASSERT_EQ(dst.At(x, y), expected)
                    << c.srcSize << " to " << c.dstSize << " at (" << x << ", " << y << ")";
            }
        }
        if (!c.cornersReached)
            continue;
        // Checks both ends without the formula above. The block starts at 2, so its last pixel is
        // 2 + dstSize - 1.
        EXPECT_EQ(dst.At(2, 2), RGB(0, 0, 7));
        EXPECT_EQ(dst.At(1 + c.dstSize, 1 + c.dstSize), RGB(c.srcSize - 1, c.srcSize - 1, 7));
    }
}

TEST(GdiStretchBlt, ScaledOperationsConvertAndCombineLikeBitBlt)
{
    // A 2 x 1 monochrome source doubled onto colour with SRCAND: 1 keeps the destination
    // (white background colour), 0 clears it (black text colour).
    const std::uint8_t bits[] = {0b10000000, 0};
    CBitmap maskBitmap;
    ASSERT_TRUE(maskBitmap.CreateBitmap(2, 1, 1, 1, bits));
    CDC mask;
    ASSERT_TRUE(mask.CreateCompatibleDC(nullptr));
    CBitmap* old = mask.SelectObject(&maskBitmap);
    Canvas dst(6, 3, RGB(10, 20, 30));
    dst.dc.SetBkColor(RGB(255, 255, 255));
    dst.dc.SetTextColor(RGB(0, 0, 0));
    // Offsets 0 to 3 sample (2i + 1) * 2 / 8 = 0, 0, 1, 1, so x 1 and 2 take the set bit, x 3 and
    // 4 the clear one. The destination's two colours must be set before this call, which turns the
    // bits into colours.
    ASSERT_TRUE(dst.dc.StretchBlt(1, 0, 4, 2, &mask, 0, 0, 2, 1, SRCAND));
    const COLORREF kept = RGB(10, 20, 30), cleared = RGB(0, 0, 0);
    const COLORREF row[6] = {kept, kept, kept, cleared, cleared, kept};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.At(x, y), y < 2 ? row[x] : kept) << x << "," << y;
    mask.SelectObject(old);
}

// Scaled copies that reach past the source: only the pixels whose sample lies inside the
// source change, also when the block overlaps the destination's edges or the source is the
// destination itself.
TEST(GdiStretchBlt, ScaledCopiesClipToTheSourceAndTheDestination)
{
    struct Case {
        const char* name;
        int x, y, w, h, xs, ys, sw, sh;
    };
    // In "source left/top" x 6 samples -3 + 13 / 4 = 0, so the changes start at x 6 and, likewise,
    // at y 4. "shrunk past both ends" samples -3, 1, 5, 8, 12 and changes targets 1 to 3 on each
    // axis. The visible part of "far away", x 0 to 9, samples column 9 alone.
    const Case cases[] = {
        {"source left/top", 0, 0, 12, 12, -3, -2, 6, 6},
        {"source right/bottom", 1, 1, 10, 10, 7, 6, 5, 5},
        {"destination edges", -4, -5, 20, 20, 0, 0, 10, 10},
        {"shrunk past both ends", 0, 0, 5, 5, -4, -4, 18, 18},
        {"far away", -1000000, 3, 1000010, 4, 0, 0, 10, 2},
    };
    auto gradient = [](int x, int y) { return RGB(x + 1, y + 1, 9); };
    for (const Case& c : cases) {
        Canvas src(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                src.dc.SetPixel(x, y, gradient(x, y));
        Canvas dst(12, 12, RGB(200, 200, 200));
        ASSERT_TRUE(dst.dc.StretchBlt(c.x, c.y, c.w, c.h, &src.dc, c.xs, c.ys, c.sw, c.sh, SRCCOPY)) << c.name;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inBlock = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                // The origin is added after the division because C++ divides towards zero: a
                // negative origin inside the quotient would round up instead of down. The 64-bit
                // operands leave room for very wide blocks.
                const long long sx = c.xs + ((2LL * (x - c.x) + 1) * c.sw) / (2LL * c.w);
                const long long sy = c.ys + ((2LL * (y - c.y) + 1) * c.sh) / (2LL * c.h);
                const bool inSource = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
                const COLORREF expected = inBlock && inSource ? gradient(static_cast<int>(sx), static_cast<int>(sy))
                                                              : RGB(200, 200, 200);
                ASSERT_EQ(dst.At(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
            }
    }
}

TEST(GdiStretchBlt, ScaledCopyWithinOneBitmapReadsTheOldPixels)
{
    Canvas c(8, 1);
    for (int x = 0; x < 8; ++x)
        c.dc.SetPixel(x, 0, RGB(x + 1, 0, 0));
    // Pixels 0 to 3 doubled onto 0 to 7: each output reads a pixel an earlier one overwrote.
    ASSERT_TRUE(c.dc.StretchBlt(0, 0, 8, 1, &c.dc, 0, 0, 4, 1, SRCCOPY));
    // Writing in place from the left would put 1 into pixel 1 before output 2 reads it, and the 1
    // would spread over the whole row. Each source pixel has to be read before it is overwritten.
    const int expected[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.At(x, 0), RGB(expected[x], 0, 0)) << "x " << x;
}

// The operations that read no source fill the whole destination block, scaled or not.
TEST(GdiStretchBlt, OperationsWithoutSourceIgnoreTheScale)
{
    Canvas dst(6, 6, RGB(0x12, 0x34, 0x56));
    CBrush brush(RGB(7, 8, 9));
    dst.dc.SelectObject(&brush);
    ASSERT_TRUE(dst.dc.StretchBlt(1, 1, 3, 2, nullptr, 0, 0, 40, 1, PATCOPY));
    ASSERT_TRUE(dst.dc.StretchBlt(4, 4, 2, 2, nullptr, 0, 0, 1, 1, DSTINVERT));
    EXPECT_EQ(dst.At(1, 1), RGB(7, 8, 9));
    EXPECT_EQ(dst.At(3, 2), RGB(7, 8, 9));
    EXPECT_EQ(dst.At(1, 3), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(dst.At(5, 5), RGB(0xED, 0xCB, 0xA9));
    // The brush is declared after the canvas and so is destroyed before it. Selecting a stock
    // brush first takes it out of the context in time.
    dst.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiTransparentBlt, LeavesTheKeyColourUndrawn)
{
    auto under = [](int x, int y) { return RGB(10 + x, 30 + y, 5); };
    // Drawn pixels have red 200 and the ground has red 10 to 21, so a kept pixel cannot be
    // mistaken for a drawn one.
    auto picture = [](int x, int y) { return (x + y) % 3 == 0 ? KEY : RGB(200, x * 10, y * 10); };
    struct Case {
        const char* name;
        int x, y, w, h, sw, sh;
    };
    const Case cases[] = {
        {"unscaled", 2, 1, 6, 5, 6, 5},
        {"off the edges", -2, 7, 6, 5, 6, 5},
        {"doubled", 0, 0, 12, 10, 6, 5},
    };
    for (const Case& c : cases) {
        Canvas src(6, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                src.dc.SetPixel(x, y, picture(x, y));
        Canvas dst(12, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                dst.dc.SetPixel(x, y, under(x, y));
        dst.dc.SetBkColor(RGB(1, 2, 3));
        ASSERT_TRUE(dst.dc.TransparentBlt(c.x, c.y, c.w, c.h, &src.dc, 0, 0, c.sw, c.sh, KEY)) << c.name;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const int sx = static_cast<int>(((2LL * (x - c.x) + 1) * c.sw) / (2LL * c.w));
                const int sy = static_cast<int>(((2LL * (y - c.y) + 1) * c.sh) / (2LL * c.h));
                // Pixels outside the block count as key, so one rule covers both: key means the
                // ground shows. In "off the edges" the block at (-2, 7) leaves x 0 to 3 and y 7 to
                // 9, starting with source column 2.
                const COLORREF p = inside ? picture(sx, sy) : KEY;
                ASSERT_EQ(dst.At(x, y), p == KEY ? under(x, y) : p) << c.name << " at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(dst.dc.GetBkColor(), RGB(1, 2, 3)) << c.name;
    }
}

TEST(GdiTransparentBlt, NeedsOneFormatAndASource)
{
    Canvas colour(4, 4, RGB(9, 9, 9));
    Canvas mono(4, 4, RGB(0, 0, 0), 1);
    // Mixed formats are refused in both directions, although BitBlt converts between them. The
    // pixel check after the four calls shows that a refusal leaves the destination as it was.
    EXPECT_FALSE(colour.dc.TransparentBlt(0, 0, 4, 4, &mono.dc, 0, 0, 4, 4, RGB(0, 0, 0)));
    EXPECT_FALSE(mono.dc.TransparentBlt(0, 0, 4, 4, &colour.dc, 0, 0, 4, 4, KEY));
    EXPECT_FALSE(colour.dc.TransparentBlt(0, 0, 4, 4, nullptr, 0, 0, 4, 4, KEY));
    EXPECT_FALSE(colour.dc.TransparentBlt(0, 0, -1, 4, &colour.dc, 0, 0, 4, 4, KEY));
    EXPECT_EQ(colour.At(0, 0), RGB(9, 9, 9));
    // Monochrome onto monochrome: the key is black or white.
    Canvas white(4, 4, RGB(255, 255, 255), 1);
    mono.dc.SetPixel(1, 1, RGB(255, 255, 255));
    ASSERT_TRUE(white.dc.TransparentBlt(0, 0, 4, 4, &mono.dc, 0, 0, 4, 4, RGB(255, 255, 255)));
    // Black source pixels differ from the key and are drawn over the white. Pixel (1, 1) holds the
    // key and is skipped, so its white is the destination's own.
    EXPECT_EQ(white.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(white.At(1, 1), RGB(255, 255, 255));
}

TEST(GdiMonochrome, ColourToMonochromeKeysOnTheSourceBackground)
{
    Canvas colour(4, 1);
    colour.dc.SetPixel(0, 0, KEY);
    colour.dc.SetPixel(1, 0, RGB(99, 99, 98));
    colour.dc.SetPixel(2, 0, RGB(255, 255, 255));
    colour.dc.SetPixel(3, 0, KEY);
    colour.dc.SetBkColor(KEY);
    // This canvas starts black, so white in the result must come from the copy. The source's
    // background colour picks the bits, giving 1, 0, 0, 1: one step less in blue is enough for a
    // 0.
    Canvas mono(4, 1, RGB(0, 0, 0), 1);
    // The destination's own colours play no part in this direction.
    mono.dc.SetBkColor(RGB(255, 255, 255));
    mono.dc.SetTextColor(RGB(0, 0, 0));
    ASSERT_TRUE(mono.dc.BitBlt(0, 0, 4, 1, &colour.dc, 0, 0, SRCCOPY));
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    EXPECT_EQ(mono.At(0, 0), white);
    EXPECT_EQ(mono.At(1, 0), black) << "only the exact key colour gives 1";
    EXPECT_EQ(mono.At(2, 0), black) << "white is not the key";
    EXPECT_EQ(mono.At(3, 0), white);
}

TEST(GdiMonochrome, MonochromeToColourUsesTheDestinationColours)
{
    const std::uint8_t bits[] = {0b10100000, 0};
    CBitmap maskBitmap;
    ASSERT_TRUE(maskBitmap.CreateBitmap(3, 1, 1, 1, bits));
    CDC mask;
    ASSERT_TRUE(mask.CreateCompatibleDC(nullptr));
    CBitmap* old = mask.SelectObject(&maskBitmap);
    mask.SetBkColor(RGB(1, 1, 1));  // the source context's colours play no part
    mask.SetTextColor(RGB(2, 2, 2));

    Canvas colour(3, 1);
    // These two colours differ from the mask context's, so the result shows whose colours were
    // used. Bits 1, 0, 1 become background, text, background.
    colour.dc.SetBkColor(RGB(10, 20, 30));
    colour.dc.SetTextColor(RGB(40, 50, 60));
    ASSERT_TRUE(colour.dc.BitBlt(0, 0, 3, 1, &mask, 0, 0, SRCCOPY));
    EXPECT_EQ(colour.At(0, 0), RGB(10, 20, 30)) << "1 takes the background colour";
    EXPECT_EQ(colour.At(1, 0), RGB(40, 50, 60)) << "0 takes the text colour";
    EXPECT_EQ(colour.At(2, 0), RGB(10, 20, 30));
    mask.SelectObject(old);
}

// The mask method of drawing a bitmap with a transparent key colour, step by step as the
// dashboard's helper performs it.
void DrawWithMask(CDC& destination, int x, int y, CBitmap& picture)
{
    // The SRCAND copy below turns mask bits into these colours: a set bit becomes white and keeps
    // the destination under it, a clear bit becomes black and clears it.
    const COLORREF oldBk = destination.SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = destination.SetTextColor(RGB(0, 0, 0));
    CDC source, maskDc;
    ASSERT_TRUE(source.CreateCompatibleDC(&destination));
    ASSERT_TRUE(maskDc.CreateCompatibleDC(&destination));
    CBitmap* oldSource = source.SelectObject(&picture);
    CBitmap mask;
    ASSERT_TRUE(mask.CreateBitmap(picture.Width(), picture.Height(), 1, 1, nullptr));
    CBitmap* oldMask = maskDc.SelectObject(&mask);
    // Must come before the next copy, which sets a mask bit where the source pixel equals this
    // colour. Key pixels then have 1 and picture pixels 0.
    source.SetBkColor(KEY);
    ASSERT_TRUE(maskDc.BitBlt(0, 0, picture.Width(), picture.Height(), &source, 0, 0, SRCCOPY));
    // The mask has to fall between two inversions, which would otherwise cancel out. Take a
    // destination channel of 0x0A. Over the key, 0x0A ^ 0x63 = 0x69, white keeps it, and 0x69 ^
    // 0x63 is 0x0A again. Under a picture value of 0xF7, 0x0A ^ 0xF7 = 0xFD, black makes it 0, and
    // 0 ^ 0xF7 = 0xF7.
    ASSERT_TRUE(destination.BitBlt(x, y, picture.Width(), picture.Height(), &source, 0, 0, SRCINVERT));
    ASSERT_TRUE(destination.BitBlt(x, y, picture.Width(), picture.Height(), &maskDc, 0, 0, SRCAND));
    ASSERT_TRUE(destination.BitBlt(x, y, picture.Width(), picture.Height(), &source, 0, 0, SRCINVERT));
    // Unlike the two colours, the background mode is not put back; the test below expects
    // TRANSPARENT afterwards.
    destination.SetBkMode(TRANSPARENT);
    // The mask is declared after maskDc and is destroyed first, so it has to be deselected before
    // the function ends.
    source.SelectObject(oldSource);
    maskDc.SelectObject(oldMask);
    destination.SetBkColor(oldBk);
    destination.SetTextColor(oldText);
}

TEST(GdiMonochrome, MaskSequenceDrawsAllButTheKeyColour)
{
    using Painter = std::function<COLORREF(int x, int y)>;
    struct Case {
        const char* name;
        Painter picture;
    };
    // "all key" must change nothing, while blue 200 in "no key" rules out the key, so the whole
    // block is replaced. Black and white are the extremes of the inversion: black flips no bit,
    // white flips them all.
    const Case cases[] = {
        {"all key", [](int, int) { return KEY; }},
        {"no key", [](int x, int y) { return RGB(x * 20, y * 20, 200); }},
        {"mixed", [](int x, int y) { return (x + y) % 3 == 0 ? KEY : RGB(247, 148, 30); }},
        {"near key is drawn", [](int x, int) { return x % 2 ? RGB(99, 99, 100) : KEY; }},
        {"black and white", [](int x, int) { return x % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255); }},
    };
    // The destination underneath is varied too, so an unchanged pixel is told from a copied one.
    auto under = [](int x, int y) { return RGB(10 + x, 30 + y, (x * y) & 0xFF); };
    for (const Case& c : cases) {
        Canvas picture(6, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                picture.dc.SetPixel(x, y, c.picture(x, y));
        picture.dc.SelectObject(picture.previous);  // the bitmap is selected by the helper

        Canvas dst(12, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                dst.dc.SetPixel(x, y, under(x, y));
        dst.dc.SetBkColor(RGB(1, 2, 3));
        dst.dc.SetTextColor(RGB(4, 5, 6));
        DrawWithMask(dst.dc, 3, 2, picture.bitmap);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
                const COLORREF p = inside ? c.picture(x - 3, y - 2) : KEY;
                const COLORREF expected = p == KEY ? under(x, y) : p;
                ASSERT_EQ(dst.At(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(dst.dc.GetBkColor(), RGB(1, 2, 3)) << c.name;
        EXPECT_EQ(dst.dc.GetTextColor(), RGB(4, 5, 6)) << c.name;
        EXPECT_EQ(dst.dc.GetBkMode(), TRANSPARENT) << c.name;
    }
}

} // namespace
