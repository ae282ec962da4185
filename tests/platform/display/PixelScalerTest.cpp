/*
 * Checks that a PixelScaler configured for one pair of sizes enlarges, averages and partly redraws
 * 24-bit pictures correctly. Configure fixes the source and target sizes first; Scale then fills a
 * target rectangle, and Affected turns a changed source rectangle into the target rectangle that
 * has to be drawn again. Most checks go through ScaleWhole and look at the finished pixels, so
 * they hold for whatever weights the scaler uses inside.
 */
#include "platform/display/PixelScaler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Expects a scaler already configured for the same sw, dw and dh. Both buffers are packed, so each
// stride equals its width. The target starts out filled with 0xDEADBE, a value the expected
// pictures do not use, so that a pixel Scale leaves out fails the comparison.
std::vector<std::uint32_t> ScaleWhole(const PixelScaler& scaler, const std::vector<std::uint32_t>& src, int sw,
                                      int dw, int dh)
{
    std::vector<std::uint32_t> dst(static_cast<std::size_t>(dw) * dh, 0xDEADBEu);
    scaler.Scale(src.data(), sw, dst.data(), dw, {0, 0, dw, dh});
    return dst;
}

TEST(PixelScalerTest, EnlargingRepeatsEachPixel)
{
    // Three columns and two rows come from each source pixel, so the factors differ per axis and a
    // mix-up of x and y shows. Target (5,3) reads source (5/3, 3/2) = (1,1), which is 0x0A0B0C.
    const std::vector<std::uint32_t> src = {0x010203, 0x040506, 0x070809, 0x0A0B0C}; // 2 x 2
    PixelScaler scaler;
    scaler.Configure(2, 2, 6, 4);
    const auto dst = ScaleWhole(scaler, src, 2, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(dst[static_cast<std::size_t>(y) * 6 + x], src[static_cast<std::size_t>(y / 2) * 2 + x / 3])
                << x << "," << y;
}

// A plain colour stays itself at any size: the weights of a pixel add up exactly.
TEST(PixelScalerTest, APlainColourKeepsItsValueAtEveryReduction)
{
    // The ratios run from 480 to 479, where nearly every target pixel straddles two source pixels,
    // down to 640 to 100. The three channels of the colour differ, so a rounding loss or a carry
    // from one channel into the next changes the value.
    for (auto [sw, sh, dw, dh] : {std::tuple{480, 640, 402, 536}, {640, 480, 100, 75}, {7, 5, 3, 2}, {480, 640, 479, 639}}) {
        std::vector<std::uint32_t> src(static_cast<std::size_t>(sw) * sh, 0xF7941E);
        PixelScaler scaler;
        scaler.Configure(sw, sh, dw, dh);
        const auto dst = ScaleWhole(scaler, src, sw, dw, dh);
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](std::uint32_t p) { return p == 0xF7941E; }))
            << sw << "x" << sh << " to " << dw << "x" << dh;
    }
}

// A line one pixel thin, at every position, still shows after a reduction: the
// pixel that covers most of it keeps at least half of the share one pixel has of
// the area it averages.
TEST(PixelScalerTest, AThinLineIsDimmedNeverDropped)
{
    for (auto [sw, dw] : {std::pair{640, 536}, {640, 320}, {640, 300}, {480, 402}}) {
        PixelScaler scaler;
        scaler.Configure(sw, 1, dw, 1);
        for (int line = 0; line < sw; ++line) {
            std::vector<std::uint32_t> src(static_cast<std::size_t>(sw), 0);
            src[static_cast<std::size_t>(line)] = 0xFFFFFF;
            const auto dst = ScaleWhole(scaler, src, sw, dw, 1);
            const std::uint32_t brightest = *std::max_element(dst.begin(), dst.end());
            // One target pixel averages sw/dw source columns, so a white line fully inside it
            // gives 255*dw/sw, and one split evenly between two gives half of that. For 640 to 300
            // the bound is 59.77, cut to 59 by the cast. The line is white on black, so the lowest
            // channel stands for all three.
            ASSERT_GE(brightest & 0xFF, static_cast<std::uint32_t>(255.0 * dw / sw / 2)) << sw << " to " << dw << ", line at " << line;
        }
    }
}

// Drawing only where a change reaches gives the same picture as drawing it all again.
TEST(PixelScalerTest, RedrawingTheAffectedPixelsEqualsAWholeRedraw)
{
    for (auto [sw, sh, dw, dh] : {std::tuple{480, 640, 402, 536}, {480, 640, 810, 1080}, {240, 320, 480, 640}}) {
        std::vector<std::uint32_t> src(static_cast<std::size_t>(sw) * sh);
        // A multiplicative hash gives neighbouring pixels unrelated colours, so a pixel taken from
        // the wrong place is unlikely to go unnoticed.
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
        PixelScaler scaler;
        scaler.Configure(sw, sh, dw, dh);
        auto shown = ScaleWhole(scaler, src, sw, dw, dh);
        const PixelRect change{sw / 3, sh / 4, 17, 5};
        // Flipping the top bit of each channel moves it by 128, a change large enough to survive
        // the averaging.
        for (int y = change.y; y < change.y + change.h; ++y)
            for (int x = change.x; x < change.x + change.w; ++x)
                src[static_cast<std::size_t>(y) * sw + x] ^= 0x808080;
        const PixelRect area = scaler.Affected(change);
        scaler.Scale(src.data(), sw, shown.data(), dw, area);
        EXPECT_EQ(shown, ScaleWhole(scaler, src, sw, dw, dh)) << sw << "x" << sh << " to " << dw << "x" << dh;
        // Without this bound an Affected that returned the whole picture would pass the comparison
        // above.
        EXPECT_LT(static_cast<long>(area.w) * area.h, static_cast<long>(dw) * dh / 20) << "only near the change";
    }
}

TEST(PixelScalerTest, AffectedIsClippedToThePicture)
{
    PixelScaler scaler;
    scaler.Configure(10, 10, 20, 20);
    // At twice the size, source pixel n covers targets 2n and 2n+1. The first rectangle spans -5
    // to 0, so only pixel 0 is left, and the second keeps only pixel 9, which gives 18 and 19. The
    // third lies wholly outside and yields the empty rectangle.
    EXPECT_EQ(scaler.Affected({-5, -5, 6, 6}), (PixelRect{0, 0, 2, 2}));
    EXPECT_EQ(scaler.Affected({9, 9, 5, 5}), (PixelRect{18, 18, 2, 2}));
    EXPECT_EQ(scaler.Affected({20, 0, 1, 1}), PixelRect{});
}

} // namespace
