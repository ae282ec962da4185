// The generator's painter: coverage-antialiased shapes and the key colour rules of its output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "res/generator/Canvas.h"
#include "res/generator/Shapes.h"

namespace {

// Paints single shapes in white on black, so that a pixel's green value divided by 255 is the
// share of it that the shape covers. Summing those shares gives an area to hold against the
// geometric formula, while single pixels show where edges and ends fall. The last test paints
// nothing: it fills a canvas with the key colour and checks how the two output forms treat it.
constexpr Colour BLACK = Rgb(0, 0, 0);
constexpr Colour WHITE = Rgb(255, 255, 255);

// Sum of coverage painted white on black, in pixels.
template <class Shape>
double PaintedArea(const Shape& shape, int size = 64)
{
    // The shape has to lie wholly inside the canvas, or the clipped part would be missing from the
    // sum.
    Canvas canvas(size, size, BLACK);
    canvas.Fill(shape, WHITE);
    double area = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            area += canvas.Get(x, y).g / 255.0;
    return area;
}

TEST(ArtworkPainter, ShapesCoverTheirAreaWithSoftEdges)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        double area, expected;
    };
    const Case cases[] = {
        {"disc r 20", PaintedArea(Disc{32, 32, 20}), pi * 400},
        {"disc r 3.5", PaintedArea(Disc{10.3f, 9.7f, 3.5f}), pi * 3.5 * 3.5},
        {"ring 10..14", PaintedArea(Ring{32, 32, 10, 14}), pi * (196 - 100)},
        {"bar 30 x 3", PaintedArea(Bar{10, 20, 40, 20, 1.5f}), 30 * 3},
        {"diagonal bar", PaintedArea(Bar{10, 10, 40, 40, 1.0f}), std::hypot(30, 30) * 2},
        {"capsule 20 x 4", PaintedArea(Capsule{20, 30, 40, 30, 2}), 20 * 4 + pi * 4},
        {"rounded rect", PaintedArea(RoundRect{4, 6, 44, 26, 5}), 40 * 20 - (4 - pi) * 25},
    };
    // The fixed 0.5 matters for small shapes: the 3.5 disc covers about 38.5 pixels, where 2
    // percent alone would allow only 0.77.
    for (const Case& c : cases)
        EXPECT_NEAR(c.area, c.expected, c.expected * 0.02 + 0.5) << c.what;
}

TEST(ArtworkPainter, EdgesAreBlendedNotStepped)
{
    Canvas canvas(40, 40, BLACK);
    // The fractional radius puts the row's edges near 7.7 and 32.3, inside pixels 7 and 32, so
    // exactly those two are partly covered.
    canvas.Fill(Disc{20, 20, 12.3f}, WHITE);
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
        const float g = canvas.Get(x, 20).g;
        partial += g > 0 && g < 255;
    }
    EXPECT_EQ(partial, 2) << "one blended pixel at each edge of the row";
    EXPECT_EQ(canvas.Get(20, 20).g, 255);
    EXPECT_EQ(canvas.Get(5, 20).g, 0);
}

TEST(ArtworkPainter, ConvexPolygonFillsTheSameWhicheverWayRound)
{
    const ConvexPolygon<3> clockwise{{10, 10, 50, 20, 20, 50}};
    const ConvexPolygon<3> anticlockwise{{10, 10, 20, 50, 50, 20}};
    Canvas a(64, 64, BLACK), b(64, 64, BLACK);
    a.Fill(clockwise, WHITE);
    b.Fill(anticlockwise, WHITE);
    // Compared exactly, so the blended edge pixels must agree as well as the inside.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(a.Get(x, y).g, b.Get(x, y).g) << x << "," << y;
    EXPECT_EQ(a.Get(25, 25).g, 255);
    // The long edge follows x + y = 70, which puts (45, 45) outside the triangle and (25, 25)
    // inside.
    EXPECT_EQ(a.Get(45, 45).g, 0);
    EXPECT_NEAR(PaintedArea(clockwise), 0.5 * std::fabs(40.0 * 40 - 10 * 10), 8);
}

TEST(ArtworkPainter, ArcBandCoversOnlyItsTurn)
{
    // From straight right (90) turning to straight up (180): the upper right quarter.
    Canvas canvas(64, 64, BLACK);
    canvas.Fill(ArcBand{32, 32, 20, 1.5f, 90, 180}, WHITE);
    const Direction mid(135), outside(45);
    EXPECT_EQ(canvas.Get(static_cast<int>(32 + mid.dx * 20), static_cast<int>(32 + mid.dy * 20)).g, 255);
    EXPECT_EQ(canvas.Get(static_cast<int>(32 + outside.dx * 20), static_cast<int>(32 + outside.dy * 20)).g, 0);
    EXPECT_EQ(canvas.Get(32, 32).g, 0);
    // A quarter of the circle is 31.4 long and 3 wide, or 94.2; the two round ends add a full disc
    // of radius 1.5, about 7.1.
    EXPECT_NEAR(PaintedArea(ArcBand{32, 32, 20, 1.5f, 90, 180}), 20 * std::numbers::pi / 2 * 3 + std::numbers::pi * 2.25, 3);
}

TEST(ArtworkPainter, KeyedOutputKeysOnlyWhatIsNotMarkedOpaque)
{
    Canvas canvas(20, 10, Rgb(99, 99, 99));
    // With radius 5 on a 10 by 10 box the marked area is a disc around (5, 5), which leaves pixel
    // (0, 0) outside. Marking does not paint, so the colour stays the key.
    canvas.MarkOpaque(RoundRect{0, 0, 10, 10, 5});
    const std::vector<std::uint8_t> rgb = canvas.ToKeyedRgb();
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 20 + x) * 3];
        // Widened to int so that a failure prints numbers rather than characters.
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Marked and painted exactly the key: nudged off it, by one step.
    EXPECT_EQ(at(5, 5), (std::array<int, 3>{99, 99, 100}));
    // Not marked, or in the rounded corner: exactly the key.
    EXPECT_EQ(at(15, 5), (std::array<int, 3>{99, 99, 99}));
    EXPECT_EQ(at(0, 0), (std::array<int, 3>{99, 99, 99}));
    // Opaque output never holds the key at all.
    const std::vector<std::uint8_t> opaque = canvas.ToOpaqueRgb();
    // Each pixel of this canvas was filled with the key, so the check covers marked and unmarked
    // ones alike.
    for (std::size_t i = 0; i < opaque.size(); i += 3)
        ASSERT_FALSE(opaque[i] == 99 && opaque[i + 1] == 99 && opaque[i + 2] == 99) << "pixel " << i / 3;
}

} // namespace
