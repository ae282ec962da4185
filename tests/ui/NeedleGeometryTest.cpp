/*
 * Checks the arithmetic that turns readings into needle drawings, from the bottom up. NeedlePoint
 * and DiscPolygon place single points, the angle functions map a reading to a direction, and the
 * stroke functions combine both into lines and polygons with a pen and a brush. The parameterized
 * cases look at one vertex of one stroke each, for a small and a large set of gauges. The last
 * test fixes the order of the strokes, which matters because the cases address strokes by index.
 */
#include "ui/NeedleGeometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <limits>
#include <ostream>

// Lets failure messages show coordinates. It stands outside the unnamed namespace because
// GoogleTest finds it by argument-dependent lookup, which would not look in there.
static std::ostream& operator<<(std::ostream& os, const ScreenPoint& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

namespace {

// Centres of the gauges in the two layouts. The large ones are written out because they are not
// exact doubles of the small ones: 2 * 41 is 82, not 83, and 2 * 217 is 434, not 433.
constexpr ScreenPoint SMALL_SPEEDO{41, 217};
constexpr ScreenPoint SMALL_ALTIMETER{120, 217};
constexpr ScreenPoint SMALL_PIVOT{198, 222};
constexpr ScreenPoint SMALL_COMPASS{120, 83};
constexpr ScreenPoint LARGE_SPEEDO{83, 433};
constexpr ScreenPoint LARGE_ALTIMETER{240, 433};
constexpr ScreenPoint LARGE_PIVOT{397, 443};
constexpr ScreenPoint LARGE_COMPASS{240, 167};

TEST(NeedlePoint, FollowsTheScreenDirections)
{
    // Angle 0 points down and angles grow counter-clockwise, so x takes the sine and y, which
    // grows downwards, the cosine. It is the offset that is truncated, not the sum: at -135
    // degrees 100 - 7.07 = 92.93 would become 92, while the expected value is 100 - 7 = 93.
    const struct {
        double angle;
        ScreenPoint expected;
    } cases[] = {
        {0.0, {100, 110}},   // straight down
        {90.0, {110, 100}},  // right
        {180.0, {100, 90}},  // up
        {270.0, {90, 100}},  // left
        {-90.0, {90, 100}},  // a negative angle is raised by 360
        {45.0, {107, 107}},  // 7.07 truncates toward zero
        {-135.0, {93, 93}},  // and so does -7.07
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedlePoint({100, 100}, 10, c.angle), c.expected) << "angle " << c.angle;
}

TEST(NeedlePoint, NotANumberStaysAtTheCentre)
{
    // Converting a NaN to an integer is undefined in C++, so this input needs a defined result of
    // its own.
    EXPECT_EQ(NeedlePoint({5, 6}, 20, std::numeric_limits<double>::quiet_NaN()), (ScreenPoint{5, 6}));
}

TEST(DiscPolygon, HasOneVertexPerDegree)
{
    // The vertex index is the angle in NeedlePoint's sense: vertex 0 lies 9 below the centre,
    // vertex 90 lies 9 to the right.
    const auto hub = DiscPolygon(SMALL_COMPASS, 9);
    EXPECT_EQ(hub[0], (ScreenPoint{120, 92}));
    EXPECT_EQ(hub[90], (ScreenPoint{129, 83}));
    EXPECT_EQ(hub[180], (ScreenPoint{120, 74}));
    EXPECT_EQ(hub[270], (ScreenPoint{111, 83}));
    for (const ScreenPoint& p : hub) {
        const int dx = p.x - 120, dy = p.y - 83;
        // Truncation can only shorten an offset, so no vertex may lie outside the circle; 81 is
        // the radius 9 squared.
        EXPECT_LE(dx * dx + dy * dy, 81) << p;
    }
}

// One expected vertex: strokes holds the complete result of a stroke function, stroke and vertex
// are the indices into it. The strokes are computed when the suite is instantiated, before the
// test body runs.
struct NeedleCase {
    const char* name;
    std::vector<NeedleStroke> strokes;
    std::size_t stroke;
    std::size_t vertex;
    ScreenPoint expected;
};

// Found by GoogleTest through argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const NeedleCase& c, std::ostream* os)
{
    *os << c.name;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within a suite. Replacing characters one for one turns "alt -250 short" into "alt__250_short",
// so two names that differ only in punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<NeedleCase>& param)
{
    std::string n = param.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

class NeedleStrokePoints : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleStrokePoints, LandWhereTheGaugeRulesPutThem)
{
    const NeedleCase& c = GetParam();
    // Both bounds are asserted first, so a stroke list that became shorter fails the case instead
    // of being read past its end.
    ASSERT_LT(c.stroke, c.strokes.size()) << c.name;
    ASSERT_LT(c.vertex, c.strokes[c.stroke].points.size()) << c.name;
    EXPECT_EQ(c.strokes[c.stroke].points[c.vertex], c.expected) << c.name;
}

// Vertex 1 of a line is its far end. Altimeter strokes: 0, 4 and 7 are the three needles,
// 3 the disc, 10 the tip bar.
INSTANTIATE_TEST_SUITE_P(
    SmallSet, NeedleStrokePoints,
    ::testing::Values(
        NeedleCase{"speed 0 tip", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 0), 0, 1, {35, 239}},
        NeedleCase{"speed 0 tail", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 0), 1, 1, {43, 211}},
        NeedleCase{"speed 80 tip", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 80), 0, 1, {35, 196}},
        NeedleCase{"speed 80 tail", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 80), 1, 1, {43, 223}},
        NeedleCase{"speed 100 tip", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 100), 0, 1, {41, 195}},
        NeedleCase{"speed 260 tip", SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 260), 0, 1, {53, 236}},
        NeedleCase{"alt 0 short", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 0, 1, {120, 197}},
        NeedleCase{"alt 0 middle", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 4, 1, {120, 196}},
        NeedleCase{"alt 0 long", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 7, 1, {120, 193}},
        NeedleCase{"alt 0 hub", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 1, 1, {120, 210}},
        NeedleCase{"alt 0 tail", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 2, 1, {120, 222}},
        NeedleCase{"alt 0 disc top", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 3, 180, {120, 202}},
        NeedleCase{"alt 0 disc right", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 3, 90, {123, 205}},
        NeedleCase{"alt 0 tip bar a", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 10, 1, {118, 193}},
        NeedleCase{"alt 0 tip bar b", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0), 10, 2, {122, 193}},
        NeedleCase{"alt 1234.5 short", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 0, 1, {134, 203}},
        NeedleCase{"alt 1234.5 middle", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 4, 1, {140, 215}},
        NeedleCase{"alt 1234.5 long", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 7, 1, {139, 230}},
        NeedleCase{"alt 1234.5 disc", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 3, 0, {128, 212}},
        NeedleCase{"alt 1234.5 tip bar a", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 10, 1, {140, 229}},
        NeedleCase{"alt 1234.5 tip bar b", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 1234.5), 10, 2, {138, 231}},
        NeedleCase{"alt -250 short", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, -250), 0, 1, {117, 198}},
        NeedleCase{"alt -250 middle", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, -250), 4, 1, {99, 217}},
        NeedleCase{"alt -250 long", AltimeterStrokes(SMALL_ALTIMETER, 1, 23, -250), 7, 1, {120, 241}},
        NeedleCase{"sats 0", SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 0), 0, 1, {183, 231}},
        NeedleCase{"sats 6", SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 6), 0, 1, {197, 239}},
        NeedleCase{"sats 12", SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 12), 0, 1, {211, 234}},
        NeedleCase{"heading 0 T", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 0, 0, {120, 27}},
        NeedleCase{"heading 0 S1", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 0, 1, {112, 83}},
        NeedleCase{"heading 0 S2", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 0, 2, {128, 83}},
        NeedleCase{"heading 0 B", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 1, 0, {120, 139}},
        NeedleCase{"heading 90 T", CompassStrokes(SMALL_COMPASS, 1, 160, 90), 0, 0, {176, 83}},
        NeedleCase{"heading 90 S1", CompassStrokes(SMALL_COMPASS, 1, 160, 90), 0, 1, {120, 75}},
        NeedleCase{"heading 90 S2", CompassStrokes(SMALL_COMPASS, 1, 160, 90), 0, 2, {120, 91}},
        NeedleCase{"heading 90 B", CompassStrokes(SMALL_COMPASS, 1, 160, 90), 1, 0, {64, 83}},
        NeedleCase{"hub 0", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 2, 0, {120, 92}},
        NeedleCase{"hub 90", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 2, 90, {129, 83}},
        NeedleCase{"hub 180", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 2, 180, {120, 74}},
        NeedleCase{"hub 270", CompassStrokes(SMALL_COMPASS, 1, 160, 0), 2, 270, {111, 83}}),
    CaseName);

// The same gauges with scale 2 and doubled sizes. The compass tip lies 167 - 55 = 112 above its
// centre, twice the 83 - 27 = 56 of the small set. Other lengths do not simply double, since they
// are cut to whole pixels: the short altimeter needle is 41 long here and 20 there.
INSTANTIATE_TEST_SUITE_P(
    LargeSet, NeedleStrokePoints,
    ::testing::Values(
        NeedleCase{"speed 0 tip", SpeedometerStrokes(LARGE_SPEEDO, 2, 47, 0), 0, 1, {70, 477}},
        NeedleCase{"speed 0 tail", SpeedometerStrokes(LARGE_SPEEDO, 2, 47, 0), 1, 1, {87, 420}},
        NeedleCase{"speed 260 tip", SpeedometerStrokes(LARGE_SPEEDO, 2, 47, 260), 0, 1, {109, 472}},
        NeedleCase{"alt 0 short", AltimeterStrokes(LARGE_ALTIMETER, 2, 47, 0), 0, 1, {240, 392}},
        NeedleCase{"alt 0 middle", AltimeterStrokes(LARGE_ALTIMETER, 2, 47, 0), 4, 1, {240, 390}},
        NeedleCase{"alt 0 long", AltimeterStrokes(LARGE_ALTIMETER, 2, 47, 0), 7, 1, {240, 384}},
        NeedleCase{"sats 0", SatelliteNeedleStrokes(LARGE_PIVOT, 2, 47, 0), 0, 1, {366, 461}},
        NeedleCase{"sats 12", SatelliteNeedleStrokes(LARGE_PIVOT, 2, 47, 12), 0, 1, {424, 468}},
        NeedleCase{"heading 0 T", CompassStrokes(LARGE_COMPASS, 2, 320, 0), 0, 0, {240, 55}},
        NeedleCase{"heading 0 S1", CompassStrokes(LARGE_COMPASS, 2, 320, 0), 0, 1, {224, 167}},
        NeedleCase{"heading 0 S2", CompassStrokes(LARGE_COMPASS, 2, 320, 0), 0, 2, {256, 167}},
        NeedleCase{"heading 0 B", CompassStrokes(LARGE_COMPASS, 2, 320, 0), 1, 0, {240, 279}}),
    CaseName);

TEST(NeedleAngles, MatchTheDialScales)
{
    // The scale has two slopes that meet at 80: 1.82 degrees per unit below and 0.91 above. So 80
    // gives -16.8 - 145.6 = -162.4, and 260 gives -162.4 - 180 * 0.91 = -326.2. Falling angles
    // turn the needle clockwise.
    EXPECT_DOUBLE_EQ(SpeedometerAngle(0), -16.8);
    EXPECT_DOUBLE_EQ(SpeedometerAngle(80), -162.4);
    EXPECT_DOUBLE_EQ(SpeedometerAngle(260), -326.2);
    EXPECT_DOUBLE_EQ(SpeedometerAngle(300), -362.6); // not clamped
    // Below zero the lower slope simply continues: -16.8 + 18.2 = 1.4.
    EXPECT_NEAR(SpeedometerAngle(-10), 1.4, 1e-9);

    // Zero points up, at 180, and one turn stands for 10000, 1000 or 100 units. Each needle takes
    // the remainder for its own turn: 180 - 1234.5 * 0.036 = 135.558, 180 - 234.5 * 0.36 = 95.58
    // and 180 - 34.5 * 3.6 = 55.8.
    const AltimeterNeedleAngles a = AltimeterAngles(1234.5);
    EXPECT_NEAR(a.tenThousands, 135.558, 1e-9);
    EXPECT_NEAR(a.thousands, 95.58, 1e-9);
    EXPECT_NEAR(a.hundreds, 55.8, 1e-9);
    // The remainder keeps the sign of the altitude: -250 leaves -50 of a hundred, so the needle
    // stands at 180 + 180 = 360. A remainder raised to the positive 50 would give 0, the same
    // direction but another number.
    const AltimeterNeedleAngles below = AltimeterAngles(-250);
    EXPECT_NEAR(below.tenThousands, 189, 1e-9);
    EXPECT_NEAR(below.thousands, 270, 1e-9);
    EXPECT_NEAR(below.hundreds, 360, 1e-9);

    // The ends are 106.8 degrees apart, 8.9 for each of twelve satellites. Angles rise here, so
    // the needle moves from lower left to lower right.
    EXPECT_DOUBLE_EQ(SatelliteNeedleAngle(0), -59.5);
    EXPECT_NEAR(SatelliteNeedleAngle(12), 47.3, 1e-9);
    // East is to the right on both scales, so 90 stays 90, whereas heading 0 points up, where
    // NeedlePoint has 180.
    EXPECT_DOUBLE_EQ(CompassNeedleAngle(90), 90);
}

// A multi-constellation receiver uses more satellites than the scale's twelve: the needle
// stops at 12 instead of running past the scale's end.
TEST(NeedleAngles, SatellitesNeedleStopsAtTheEndsOfItsScale)
{
    // Counts above 12 and below 0 are held at the ends; 11 shows that a count inside the scale is
    // left alone.
    const struct {
        int used;
        int shownAs;
    } cases[] = {{13, 12}, {16, 12}, {64, 12}, {-3, 0}, {11, 11}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SatelliteNeedleAngle(c.used), SatelliteNeedleAngle(c.shownAs)) << c.used << " used";
    // The final argument is the count, the 23 before it the size. This checks that the strokes use
    // the limited angle too.
    EXPECT_EQ(SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 23)[0].points,
              SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 12)[0].points);
}

TEST(NeedleStrokes, UseTheirPensAndBrushesInOrder)
{
    const auto speedo = SpeedometerStrokes(SMALL_SPEEDO, 1, 23, 0);
    ASSERT_EQ(speedo.size(), 2u);
    EXPECT_EQ(speedo[0].pen, NeedlePen::White);
    EXPECT_EQ(speedo[1].pen, NeedlePen::White);

    const auto alt = AltimeterStrokes(SMALL_ALTIMETER, 1, 23, 0);
    ASSERT_EQ(alt.size(), 11u);
    // The three needles repeat one pattern, a white line and two thick grey ones, at 0 to 2, 4 to
    // 6 and 7 to 9. The disc sits between the first and the second.
    const NeedlePen altPens[] = {NeedlePen::White, NeedlePen::ThickGrey, NeedlePen::ThickGrey, NeedlePen::White,
                                 NeedlePen::White, NeedlePen::ThickGrey, NeedlePen::ThickGrey, NeedlePen::White,
                                 NeedlePen::ThickGrey, NeedlePen::ThickGrey, NeedlePen::White};
    for (std::size_t i = 0; i < alt.size(); ++i)
        EXPECT_EQ(alt[i].pen, altPens[i]) << "stroke " << i;
    EXPECT_EQ(alt[3].brush, NeedleBrush::Dark);
    EXPECT_EQ(alt[3].points.size(), 360u);
    EXPECT_EQ(alt[10].brush, NeedleBrush::White);
    ASSERT_EQ(alt[10].points.size(), 4u);
    // The tip bar is a triangle whose first point is repeated at the end to close it.
    EXPECT_EQ(alt[10].points[0], alt[10].points[3]);

    EXPECT_EQ(SatelliteNeedleStrokes(SMALL_PIVOT, 1, 23, 0)[0].pen, NeedlePen::White);
    // The pen depends on the scale here: 1 gives White, 2 gives WideWhite.
    EXPECT_EQ(SatelliteNeedleStrokes(LARGE_PIVOT, 2, 47, 0)[0].pen, NeedlePen::WideWhite);

    const auto compass = CompassStrokes(SMALL_COMPASS, 1, 160, 0);
    // Two triangles and the hub: stroke 0 is the orange half that points along the heading, stroke
    // 1 the grey half opposite.
    ASSERT_EQ(compass.size(), 3u);
    EXPECT_EQ(compass[0].pen, NeedlePen::Dark);
    EXPECT_EQ(compass[0].brush, NeedleBrush::Orange);
    EXPECT_EQ(compass[1].brush, NeedleBrush::Grey);
    EXPECT_EQ(compass[2].pen, NeedlePen::ThickGrey);
    EXPECT_EQ(compass[2].brush, NeedleBrush::Dark);
    EXPECT_EQ(compass[2].points.size(), 360u);
}

} // namespace
