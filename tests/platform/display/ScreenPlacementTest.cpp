/*
 * Checks the arithmetic that puts a screen into a window: fitting it between bars, turning it by
 * quarter turns, choosing kiosk and desktop window sizes, and copying only what changed. Drawing
 * goes from screen to window and touches go the other way, so several checks run one direction
 * against the other to show that both agree. Pixel buffers are given strides wider than their
 * rows, which keeps width and stride from being confused. Most checks are tables whose rows are
 * independent of each other.
 */
#include "platform/display/ScreenPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ScreenPlacement, FitKeepsTheScreensProportionsCentred)
{
    struct Case {
        int areaW, areaH, screenW, screenH;
        PixelRect expected;
    };
    // The tighter side sets the scale and the other side is centred. For 1024x768 and a 240x320
    // screen, the height gives 768/320 = 2.4, the width becomes 576, and (1024-576)/2 = 224 is
    // left on either side. A zero area or a zero screen gives the empty rectangle, with no
    // division by zero.
    const Case cases[] = {
        {480, 640, 480, 640, {0, 0, 480, 640}},
        {960, 1280, 480, 640, {0, 0, 960, 1280}},
        {1024, 768, 240, 320, {224, 0, 576, 768}},  // bars left and right
        {800, 400, 480, 640, {250, 0, 300, 400}},
        {480, 1000, 480, 640, {0, 180, 480, 640}},  // bars above and below
        {641, 480, 640, 480, {0, 0, 640, 480}},     // one spare column: rounds down, no bar
        {0, 480, 640, 480, {}},
        {480, 640, 0, 640, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitScreen(c.areaW, c.areaH, c.screenW, c.screenH), c.expected)
            << c.areaW << "x" << c.areaH << " for " << c.screenW << "x" << c.screenH;
}

TEST(ScreenPlacement, WindowPointsMapToScreenPixelsAndBarsToNothing)
{
    struct Case {
        double x, y;
        int areaW, areaH, screenW, screenH;
        std::optional<ScreenPixel> expected;
    };
    // Points lie at pixel centres, hence the halves. In a doubled window (959.5, 3.5) becomes
    // (479.75, 1.75) and is cut down to (479, 1). The point at -0.5 matters because plain
    // truncation would turn it into column 0, and 223.5 next to a picture that starts at 224 tests
    // the same edge beside a bar.
    const Case cases[] = {
        {0.5, 0.5, 480, 640, 480, 640, ScreenPixel{0, 0}},
        {479.5, 639.5, 480, 640, 480, 640, ScreenPixel{479, 639}},
        {480.5, 10, 480, 640, 480, 640, std::nullopt},
        {-0.5, 10, 480, 640, 480, 640, std::nullopt},
        {961, 3, 960, 1280, 480, 640, std::nullopt},
        {959.5, 3.5, 960, 1280, 480, 640, ScreenPixel{479, 1}},
        {223.5, 100, 1024, 768, 240, 320, std::nullopt},        // left bar
        {224.5, 0.5, 1024, 768, 240, 320, ScreenPixel{0, 0}},
        {799.5, 767.5, 1024, 768, 240, 320, ScreenPixel{239, 319}},
        {800.5, 400, 1024, 768, 240, 320, std::nullopt},        // right bar
        {200, 179.5, 480, 1000, 480, 640, std::nullopt},        // top bar
        {200, 180.5, 480, 1000, 480, 640, ScreenPixel{200, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowToScreen(c.x, c.y, c.areaW, c.areaH, c.screenW, c.screenH), c.expected)
            << "(" << c.x << "," << c.y << ") in " << c.areaW << "x" << c.areaH;
}

// A 2x3 screen whose pixels are numbered row by row, turned each way.
TEST(ScreenPlacement, RotationTurnsThePictureClockwise)
{
    // 1 2
    // 3 4
    // 5 6
    const std::uint32_t screen[] = {1, 2, 9, 3, 4, 9, 5, 6, 9}; // stride 3: a spare column
    struct Case {
        int rotation;
        ShownSize size;
        std::vector<std::uint32_t> shown;
    };
    // The value 9 sits in the spare column and appears in no expected picture, so stepping through
    // the rows by width instead of stride fails here. Quarter turns swap the size from 2x3 to 3x2,
    // while any other angle counts as no turn.
    const Case cases[] = {
        {0, {2, 3}, {1, 2, 3, 4, 5, 6}},
        {90, {3, 2}, {5, 3, 1, 6, 4, 2}},  // the top row runs down the right side
        {180, {2, 3}, {6, 5, 4, 3, 2, 1}},
        {270, {3, 2}, {2, 4, 6, 1, 3, 5}}, // the top row runs up the left side
        {45, {2, 3}, {1, 2, 3, 4, 5, 6}},  // not a quarter turn: as is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotatedSize(2, 3, c.rotation), c.size) << c.rotation;
        std::vector<std::uint32_t> shown(static_cast<std::size_t>(c.size.w * c.size.h));
        RotatePixels(screen, 2, 3, 3, c.rotation, shown.data());
        EXPECT_EQ(shown, c.shown) << c.rotation;
        // Each shown pixel names the screen pixel it came from.
        for (int y = 0; y < c.size.h; ++y)
            for (int x = 0; x < c.size.w; ++x) {
                // This is the inverse of the turn. At 90 degrees shown (0,0) comes from screen
                // (0,2), and index 2*3+0 holds 5, the first value expected for that turn.
                ScreenPixel from = ShownToScreen(x, y, 2, 3, c.rotation);
                EXPECT_EQ(screen[from.y * 3 + from.x], c.shown[static_cast<std::size_t>(y * c.size.w + x)]);
            }
    }
}

// Turning only a changed rectangle writes exactly where turning the whole screen
// puts those pixels, and nothing else.
TEST(ScreenPlacement, ARectangleTurnedAloneLandsWhereTheWholeTurnPutsIt)
{
    constexpr int W = 5, H = 7, STRIDE = 6;
    std::vector<std::uint32_t> screen(STRIDE * H);
    // Numbering from 1 keeps 0 free to mean "not written" in the partial picture below.
    for (std::size_t i = 0; i < screen.size(); ++i)
        screen[i] = static_cast<std::uint32_t>(i + 1);
    // The rectangle is off-centre and not square, so swapped sides or a wrong origin show. At 90
    // degrees its rows 2 to 5 become columns 4 down to 1, which gives {1, 1, 4, 3} in the 7x5
    // picture.
    const PixelRect r{1, 2, 3, 4};
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const ShownSize size = RotatedSize(W, H, rotation);
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(size.w * size.h));
        RotatePixels(screen.data(), W, H, STRIDE, rotation, whole.data());
        std::vector<std::uint32_t> part(whole.size(), 0);
        RotatePixelsIn(screen.data(), W, H, STRIDE, rotation, r, part.data());
        const PixelRect to = ScreenToShownRect(r, W, H, rotation);
        int written = 0;
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const std::uint32_t got = part[static_cast<std::size_t>(y * size.w + x)];
                const bool inside = x >= to.x && x < to.x + to.w && y >= to.y && y < to.y + to.h;
                ScreenPixel from = ShownToScreen(x, y, W, H, rotation);
                const bool fromR = from.x >= r.x && from.x < r.x + r.w && from.y >= r.y && from.y < r.y + r.h;
                // Two independent routes have to agree: the rectangle mapped forward by
                // ScreenToShownRect and the single pixel mapped back by ShownToScreen.
                EXPECT_EQ(inside, fromR) << x << "," << y;
                EXPECT_EQ(got, inside ? whole[static_cast<std::size_t>(y * size.w + x)] : 0u) << x << "," << y;
                written += inside;
            }
        // The rectangle lies wholly on the screen, so each turn must show all 12 of its pixels. A
        // smaller count would mean some were lost even though both mappings agreed.
        EXPECT_EQ(written, r.w * r.h);
    }
}

// A 480x800 portrait screen on an 800x480 panel, turned 90 degrees: it fills
// the panel, and a touch maps back to the screen pixel drawn under it.
TEST(ScreenPlacement, TouchesMapBackThroughTheRotation)
{
    struct Case {
        double x, y;
        int areaW, areaH, rotation;
        std::optional<ScreenPixel> expected;
    };
    // The point is first scaled into the turned picture and then turned back. At 90 degrees shown
    // (sx, sy) is screen (sy, 799 - sx), so (1599.5, 959.5) at double size becomes (799, 479) and
    // then (479, 0). In the unturned row the picture is only 288 wide and starts at 256, which
    // puts x = 100 in the left bar.
    const Case cases[] = {
        {799.5, 0.5, 800, 480, 90, ScreenPixel{0, 0}},       // the screen's top-left corner
        {0.5, 0.5, 800, 480, 90, ScreenPixel{0, 799}},       // its bottom-left corner
        {0.5, 479.5, 800, 480, 90, ScreenPixel{479, 799}},
        {799.5, 479.5, 800, 480, 90, ScreenPixel{479, 0}},
        {0.5, 0.5, 800, 480, 270, ScreenPixel{479, 0}},
        {0.5, 479.5, 800, 480, 270, ScreenPixel{0, 0}},
        {0.5, 0.5, 480, 800, 180, ScreenPixel{479, 799}},
        {1599.5, 959.5, 1600, 960, 90, ScreenPixel{479, 0}}, // scaled twice
        {800.5, 10, 800, 480, 90, std::nullopt},
        {100, 100, 800, 480, 0, std::nullopt},               // unturned, it leaves bars: (100,100) is one
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowToScreen(c.x, c.y, c.areaW, c.areaH, 480, 800, c.rotation), c.expected)
            << "(" << c.x << "," << c.y << ") at " << c.rotation;
    // FitScreen knows nothing of rotation, so the caller has to pass the size after turning.
    EXPECT_EQ(FitScreen(800, 480, RotatedSize(480, 800, 90).w, RotatedSize(480, 800, 90).h),
              (PixelRect{0, 0, 800, 480}))
        << "no bars";
}

TEST(ScreenPlacement, AKioskScreenTakesTheTurnedDisplaysSizeWhereThatIsPortrait)
{
    struct Case {
        const char* what;
        int displayW, displayH, rotation;
        KioskScreen expected;
    };
    // The display size is turned first and then judged: 800x480 at 90 degrees is 480x800 and is
    // taken, while at 0 it stays landscape and is refused. Equal sides count as portrait. A
    // refusal returns the given 480x640 with the flag false, as does an unknown or an oversized
    // display.
    const Case cases[] = {
        {"a 7-inch panel on its side", 800, 480, 90, {480, 800, true}},
        {"the same the other way", 800, 480, 270, {480, 800, true}},
        {"a portrait panel", 600, 1024, 0, {600, 1024, true}},
        {"a portrait panel upside down", 600, 1024, 180, {600, 1024, true}},
        {"a square one", 720, 720, 90, {720, 720, true}},
        {"a landscape panel not turned: the screen given, letterboxed", 800, 480, 0, {480, 640, false}},
        {"a landscape panel upside down", 1920, 1080, 180, {480, 640, false}},
        {"a portrait panel turned on its side", 480, 800, 90, {480, 640, false}},
        {"larger than a screen may be", 2160, 5000, 0, {480, 640, false}},
        {"no display size known", 0, 0, 90, {480, 640, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KioskScreenSize(c.displayW, c.displayH, c.rotation, 480, 640), c.expected) << c.what;
}

TEST(ScreenPlacement, DesktopWindowUsesTheScaleOrFitsTheWorkArea)
{
    // A scale of 0 asks for an automatic choice. The frame is taken off first: 1920x1080 leaves
    // 1904x1016, and 1016/320 = 3.175 is cut to 3. A screen that fits the desktop without its
    // frame still stays at 1, as with 640 rows on 700. Otherwise the tighter side decides: 800x600
    // leaves 536 rows, and 536/640 = 0.8375 makes the width 402.
    struct Case {
        const char* what;
        int screenW, screenH;
        double scale;
        int workW, workH;
        WindowSize expected;
    };
    // The room for the window manager's frame is 16x64 throughout.
    const Case cases[] = {
        {"a given scale", 480, 640, 1.0, 0, 0, {480, 640, 1.0}},
        {"a given scale ignores the desktop", 240, 320, 2.5, 100, 100, {600, 800, 2.5}},
        {"whole multiples when it fits", 240, 320, 0, 1920, 1080, {720, 960, 3.0}},
        {"twice exactly, frame and all", 240, 320, 0, 496, 704, {480, 640, 2.0}},
        {"one to one on a large desktop", 480, 640, 0, 1920, 1080, {480, 640, 1.0}},
        {"a desktop exactly the screen's size", 480, 640, 0, 480, 640, {480, 640, 1.0}},
        {"the screen fits but its frame does not", 480, 640, 0, 800, 700, {480, 640, 1.0}},
        {"reduced to fit", 480, 640, 0, 800, 600, {402, 536, 0.8375}},
        {"one column too narrow", 480, 640, 0, 479, 1080, {463, 617, 463.0 / 480}},
        {"desktop unknown", 480, 640, 0, 0, 0, {480, 640, 1.0}},
    };
    for (const Case& c : cases) {
        WindowSize size = DesktopWindowSize(c.screenW, c.screenH, c.scale, c.workW, c.workH, 16, 64);
        EXPECT_EQ(size.w, c.expected.w) << c.what;
        EXPECT_EQ(size.h, c.expected.h) << c.what;
        // A scale such as 463/480 has no exact binary form, so it is compared within a few units
        // of the last place, while the sizes must match exactly.
        EXPECT_DOUBLE_EQ(size.scale, c.expected.scale) << c.what;
    }
}

// Frames of 6 x 4 with a padded stride on both sides; each case changes some pixels
// of a copy of the shown frame and expects exactly the changed rectangles.
TEST(ScreenPlacement, OnlyChangedPixelsAreCopiedAndReported)
{
    // The two strides differ from each other as well as from the width, so using one buffer's
    // stride for the other compares pixels from different places.
    constexpr int W = 6, H = 4, FRAME_STRIDE = 8, SHOWN_STRIDE = 7;
    constexpr std::uint32_t PAD = 0xDEAD;
    struct Case {
        const char* name;
        std::vector<ScreenPixel> changed;
        std::size_t maxRects;
        std::vector<PixelRect> expected;
    };
    // Each row contributes one span from its first to its last changed pixel, unchanged ones
    // between included. Touching rows merge into their common bounds: x = 1 above x = 4 gives a
    // width of 4. With a limit of 1, the change at (5,2) stretches the first rectangle to 6x3,
    // across the unchanged row 1, so no change goes unreported.
    const std::vector<Case> cases = {
        {"nothing changed", {}, 32, {}},
        {"one pixel", {{3, 2}}, 32, {{3, 2, 1, 1}}},
        {"the corners of one row", {{0, 1}, {5, 1}}, 32, {{0, 1, 6, 1}}},
        {"adjacent rows join, as wide as both", {{1, 0}, {4, 1}}, 32, {{1, 0, 4, 2}}},
        {"an unchanged row parts them", {{2, 0}, {2, 2}, {3, 3}}, 32, {{2, 0, 1, 1}, {2, 2, 2, 2}}},
        {"past the limit the rest joins the last", {{0, 0}, {5, 2}}, 1, {{0, 0, 6, 3}}},
        {"first and last pixel of the frame", {{0, 0}, {5, 3}}, 32, {{0, 0, 1, 1}, {5, 3, 1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> shown(SHOWN_STRIDE * H, PAD);
        std::vector<std::uint32_t> frame(FRAME_STRIDE * H, PAD);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                shown[y * SHOWN_STRIDE + x] = frame[y * FRAME_STRIDE + x] = 0x100u * y + x;
        // Position values stay below 0x400, so 0xFF0000 differs from whatever pixel it replaces.
        for (ScreenPixel p : c.changed)
            frame[p.y * FRAME_STRIDE + p.x] = 0xFF0000;
        // The call does two jobs: it returns the rectangles and brings the shown frame up to date.
        // The loops below check the second.
        EXPECT_EQ(CopyChangedPixels(frame.data(), FRAME_STRIDE, shown.data(), SHOWN_STRIDE, W, H, c.maxRects),
                  c.expected)
            << c.name;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(shown[y * SHOWN_STRIDE + x], frame[y * FRAME_STRIDE + x]) << c.name << " at " << x << "," << y;
            EXPECT_EQ(shown[y * SHOWN_STRIDE + W], PAD) << c.name << ": past the row, row " << y;
        }
    }
}

TEST(ScreenPlacement, AnEmptyFrameChangesNothing)
{
    // A zero on either side alone is enough to get an empty list, and the other side stays at 1 to
    // show it.
    std::uint32_t pixel = 1;
    EXPECT_TRUE(CopyChangedPixels(&pixel, 1, &pixel, 1, 0, 1).empty());
    EXPECT_TRUE(CopyChangedPixels(&pixel, 1, &pixel, 1, 1, 0).empty());
}

} // namespace
