// The bar buttons' states: selected is the normal picture with a white frame, disabled is dimmed.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/res/ArtworkProbe.h"

namespace {

struct ButtonSet {
    const char* what;
    int normal, selected, disabled; // disabled 0: the button has no picture of its own for it
};

constexpr ButtonSet SETS[] = {
    {"Exit small", 129, 190, 0},   {"Exit large", 130, 189, 0},
    {"View small", 133, 179, 172}, {"View large", 134, 180, 167},
    {"Detail small", 131, 181, 166}, {"Detail large", 132, 182, 165},
    {"Home small", 170, 185, 168}, {"Home large", 171, 186, 169},
};

bool IsWhite(Rgb8 c) { return c.r >= 235 && c.g >= 235 && c.b >= 235; }

TEST(ArtworkButtons, SelectedIsTheNormalPictureWithAWhiteFrame)
{
    for (const ButtonSet& set : SETS) {
        SCOPED_TRACE(set.what);
        const ArtworkProbe normal(set.normal), selected(set.selected);
        ASSERT_FALSE(normal.view.empty());
        ASSERT_FALSE(selected.view.empty());
        ASSERT_EQ(normal.view.width, selected.view.width);
        const int w = normal.view.width, band = w / 12;
        const int inner = w / 8; // clear of the frame, its rounded corners included
        // The frame runs round the edge: white at the middle of every side, not in the normal one.
        for (auto [x, y] : {std::pair{w / 2, 0}, {w / 2, w - 1}, {0, w / 2}, {w - 1, w / 2}}) {
            bool white = false, whiteBefore = false;
            for (int i = 0; i < band; ++i) {
                const int px = x == 0 ? i : x == w - 1 ? w - 1 - i : x;
                const int py = y == 0 ? i : y == w - 1 ? w - 1 - i : y;
                white |= IsWhite(selected.At(px, py));
                whiteBefore |= IsWhite(normal.At(px, py));
            }
            EXPECT_TRUE(white) << "no frame at " << x << "," << y;
            EXPECT_FALSE(whiteBefore) << "normal picture framed at " << x << "," << y;
        }
        // Inside the frame the two pictures are the same.
        int differing = 0;
        for (int y = inner; y < w - inner; ++y)
            for (int x = inner; x < w - inner; ++x) {
                const Rgb8 a = normal.At(x, y), b = selected.At(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        EXPECT_EQ(differing, 0);
    }
}

// Spread of brightness and the amount of strongly coloured pixels: what dimming takes away.
struct Vividness {
    double contrast;
    int saturated;
};

Vividness Measure(const ArtworkProbe& p)
{
    double sum = 0, sum2 = 0;
    int saturated = 0;
    const int n = p.view.width * p.view.height;
    for (int y = 0; y < p.view.height; ++y)
        for (int x = 0; x < p.view.width; ++x) {
            const Rgb8 c = p.At(x, y);
            const double l = (c.r + c.g + c.b) / 3.0;
            sum += l;
            sum2 += l * l;
            saturated += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 120;
        }
    const double mean = sum / n;
    return {std::sqrt(sum2 / n - mean * mean), saturated};
}

TEST(ArtworkButtons, DisabledPicturesAreDimmed)
{
    for (const ButtonSet& set : SETS) {
        if (set.disabled == 0)
            continue;
        SCOPED_TRACE(set.what);
        const ArtworkProbe normal(set.normal), disabled(set.disabled);
        ASSERT_FALSE(disabled.view.empty());
        const Vividness a = Measure(normal), b = Measure(disabled);
        EXPECT_GT(a.saturated, 0) << "the normal icon is coloured";
        EXPECT_EQ(b.saturated, 0) << "the disabled icon keeps its colour";
        EXPECT_LT(b.contrast, a.contrast * 0.6);
        EXPECT_GT(b.contrast, 1.0) << "the disabled picture is blank";
    }
}

} // namespace
