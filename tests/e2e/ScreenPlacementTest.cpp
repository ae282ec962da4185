/*
 * Checks the arithmetic that places a screen of fixed size in a window: the centred rectangle, the
 * way back from a window point to a screen pixel, and the size of a desktop window. Each test is a
 * table with results worked out by hand. The mapping rows reuse areas from the fitting table, so
 * the expected rectangles there explain which points fall in a bar.
 */
#include "platform/sdl/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenPlacement, FitKeepsTheScreensProportionsCentred)
{
    struct Case {
        int areaW, areaH, screenW, screenH;
        PixelRect expected;
    };
    // The smaller of the two ratios decides. For 240x320 in 1024x768 they are 4.27 and 2.4, so the
    // view is 576x768 and starts at (1024 - 576) / 2 = 224. A width or height of zero gives an
    // empty rectangle.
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
    // Points are taken relative to the view and rounded down: 959.5 at scale 2 is 479.75 and gives
    // 479. The row with x = -0.5 must not be cut to pixel 0. In 1024x768 the view ends at 224 +
    // 576 = 800, so 799.5 is still on the screen and 800.5 is not.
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

TEST(ScreenPlacement, DesktopWindowUsesTheScaleOrFitsTheDesktop)
{
    struct Case {
        int screenW, screenH;
        double scale;
        int usableW, usableH;
        WindowSize expected;
    };
    // With scale 0 the desktop decides. For 240x320 on 1904x1016 the height allows 3.175, rounded
    // down to 3. For 480x640 on 784x536 it allows 536 / 640 = 0.8375, which is below 1 and kept as
    // it is, so the width is 402.
    const Case cases[] = {
        {480, 640, 1.0, 0, 0, {480, 640, 1.0}},
        {240, 320, 2.5, 100, 100, {600, 800, 2.5}},      // a given scale ignores the desktop
        {240, 320, 0, 1904, 1016, {720, 960, 3.0}},      // whole multiples when it fits
        {480, 640, 0, 1904, 1016, {480, 640, 1.0}},
        {480, 640, 0, 784, 536, {402, 536, 0.8375}},     // reduced to fit
        {480, 640, 0, 0, 0, {480, 640, 1.0}},            // desktop unknown
    };
    for (const Case& c : cases) {
        WindowSize size = DesktopWindowSize(c.screenW, c.screenH, c.scale, c.usableW, c.usableH);
        EXPECT_EQ(size.w, c.expected.w) << c.screenW << "x" << c.screenH << " scale " << c.scale;
        EXPECT_EQ(size.h, c.expected.h) << c.screenW << "x" << c.screenH << " scale " << c.scale;
        EXPECT_DOUBLE_EQ(size.scale, c.expected.scale);
    }
}

} // namespace
