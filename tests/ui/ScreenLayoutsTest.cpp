/*
 * Pins the pixel positions computed for the frame, detail, satellite and home screens; nothing is
 * drawn. A layout is computed from a window rectangle, a large flag and, except for the frame,
 * picture sizes, then compared field by field with literal numbers. The satellite tests go on to
 * what is derived from a finished layout, marker places and signal levels, and to the choice of
 * satellites for the panel's columns. The window, flag and picture sizes passed together have to
 * belong to the same set, or the expected numbers do not apply.
 */
#include "ui/ScreenLayouts.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print coordinates instead of raw bytes when a comparison fails. It stands
// outside the unnamed namespace because argument-dependent lookup for a global type would not find
// it in there; static keeps it local, so another test file can define its own.
static std::ostream& operator<<(std::ostream& os, const ScreenPoint& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}
static std::ostream& operator<<(std::ostream& os, const ScreenRect& r)
{
    return os << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

namespace {

constexpr ScreenRect SMALL_WINDOW{0, 0, 240, 320};
constexpr ScreenRect LARGE_WINDOW{0, 0, 480, 640};

// The values are matched to the fields by position. The large set is not an exact doubling of the
// small one: the 88 x 15 plate becomes 177 x 28, not 176 x 30, so the large expectations cannot be
// had by doubling the small ones.
const DetailArtworkSizes SMALL_DETAIL_ART{{160, 160}, {88, 15}, {54, 15}, {67, 67}, {67, 67}, {67, 67}, {74, 15}};
const DetailArtworkSizes LARGE_DETAIL_ART{{320, 320}, {177, 28}, {107, 28}, {134, 134}, {134, 134}, {134, 134}, {147, 28}};
const SatelliteArtworkSizes SMALL_SKY_ART{{160, 160}, {208, 94}};
const SatelliteArtworkSizes LARGE_SKY_ART{{320, 320}, {416, 188}};

struct RectCase {
    const char* what;
    ScreenRect actual;
    ScreenRect expected;
};

// EXPECT keeps going after a mismatch, so one run lists every piece that moved. All failures come
// from the same line, and only the name in the case tells them apart.
void ExpectRects(const std::vector<RectCase>& cases)
{
    for (const RectCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The bar takes the lowest 48 pixels, or 96 in the large set: 320 - 48 = 272 and 640 - 96 = 544.
// The buttons are squares of that size, side by side, the first starting four button widths from
// the right edge: 240 - 192 = 48.
TEST(FrameLayout, PlacesTheBarAndButtons)
{
    const FrameLayout small = ComputeFrameLayout(SMALL_WINDOW, false);
    const FrameLayout large = ComputeFrameLayout(LARGE_WINDOW, true);
    ExpectRects({
        {"small page", small.page, {0, 0, 240, 272}},
        {"small whole", small.whole, {0, 0, 240, 320}},
        {"small view", small.viewButton, {48, 272, 96, 320}},
        {"small detail", small.detailButton, {96, 272, 144, 320}},
        {"small exit", small.exitButton, {144, 272, 192, 320}},
        {"large page", large.page, {0, 0, 480, 544}},
        {"large view", large.viewButton, {96, 544, 192, 640}},
        {"large detail", large.detailButton, {192, 544, 288, 640}},
        {"large exit", large.exitButton, {288, 544, 384, 640}},
    });
}

TEST(FrameLayout, NarrowWindowPushesViewOffTheLeftEdge)
{
    const FrameLayout f = ComputeFrameLayout({0, 0, 150, 320}, false);
    // Four buttons of 48 counted from the right edge: 150 - 192 = -42.
    EXPECT_EQ(f.viewButton.left, -42); // nothing clamps it
}

// The first plate row lies 105 pixels above the bar, 272 - 105 = 167, and the compass is centred
// in the space over it: (167 - 160) / 2 = 3. The text rectangles sit one pixel lower than their
// plates.
TEST(DetailLayout, SmallScreen)
{
    const DetailLayout d = ComputeDetailLayout(SMALL_WINDOW, false, SMALL_DETAIL_ART);
    EXPECT_EQ(d.pageBottom, 272);
    EXPECT_EQ(d.rowY, 167);
    EXPECT_EQ(d.midX, 120);
    EXPECT_EQ(d.fontHeight, 10);
    EXPECT_EQ(d.needleLength, 23);
    EXPECT_EQ(d.compassWidth, 160);
    ExpectRects({
        {"background", d.background, {0, 0, 240, 272}},
        {"compass", d.compass, {40, 3, 200, 163}},
        {"latitude plate", d.latitudePlate, {2, 167, 90, 182}},
        {"heading plate", d.headingPlate, {93, 167, 147, 182}},
        {"longitude plate", d.longitudePlate, {150, 167, 238, 182}},
        {"latitude text", d.latitudeText, {2, 168, 90, 183}},
        {"speedometer", d.speedometer, {8, 184, 75, 251}},
        {"altimeter", d.altimeter, {87, 184, 154, 251}},
        {"fix dial", d.fixDial, {165, 184, 232, 251}},
        {"speed plate", d.speedPlate, {5, 253, 79, 268}},
        {"altitude plate", d.altitudePlate, {83, 253, 157, 268}},
        {"satellites plate", d.satellitesPlate, {161, 253, 235, 268}},
        {"satellites text", d.satellitesText, {161, 254, 235, 269}},
    });
    EXPECT_EQ(d.compassCentre, (ScreenPoint{120, 83}));
    EXPECT_EQ(d.speedometerCentre, (ScreenPoint{41, 217}));
    EXPECT_EQ(d.altimeterCentre, (ScreenPoint{120, 217}));
    // Not the middle of the fix dial: that is (198, 217), and the pivot lies 5 pixels below it, 10
    // in the large set.
    EXPECT_EQ(d.satellitePivot, (ScreenPoint{198, 222}));
    EXPECT_LE(d.satellitesPlate.bottom, d.pageBottom);
}

TEST(DetailLayout, LargeScreen)
{
    const DetailLayout d = ComputeDetailLayout(LARGE_WINDOW, true, LARGE_DETAIL_ART);
    EXPECT_EQ(d.pageBottom, 544);
    EXPECT_EQ(d.rowY, 334);
    EXPECT_EQ(d.midX, 240);
    EXPECT_EQ(d.needleLength, 47);
    ExpectRects({
        {"compass", d.compass, {80, 7, 400, 327}},
        {"latitude plate", d.latitudePlate, {4, 334, 181, 362}},
        {"latitude text", d.latitudeText, {4, 336, 181, 364}},
        {"heading plate", d.headingPlate, {187, 334, 294, 362}},
        {"longitude plate", d.longitudePlate, {299, 334, 476, 362}},
        {"speedometer", d.speedometer, {16, 366, 150, 500}},
        {"altimeter", d.altimeter, {173, 366, 307, 500}},
        {"fix dial", d.fixDial, {330, 366, 464, 500}},
        {"speed plate", d.speedPlate, {10, 504, 157, 532}},
        {"altitude plate", d.altitudePlate, {167, 504, 314, 532}},
        {"satellites plate", d.satellitesPlate, {323, 504, 470, 532}},
    });
    EXPECT_EQ(d.compassCentre, (ScreenPoint{240, 167}));
    EXPECT_EQ(d.speedometerCentre, (ScreenPoint{83, 433}));
    EXPECT_EQ(d.altimeterCentre, (ScreenPoint{240, 433}));
    EXPECT_EQ(d.satellitePivot, (ScreenPoint{397, 443}));
}

TEST(DetailLayout, ShortWindowKeepsTheCompassTopAtZero)
{
    // 640 x 480 in the large set: rowY 230 is smaller than the 320-pixel dial.
    const DetailLayout d = ComputeDetailLayout({0, 0, 640, 480}, true, LARGE_DETAIL_ART);
    EXPECT_EQ(d.rowY, 174);
    // Centring the dial over the row would give (174 - 320) / 2 = -73, so the top is held at 0.
    // The centre below follows the held position: 0 + 160.
    EXPECT_EQ(d.compass.top, 0);
    EXPECT_EQ(d.compassCentre, (ScreenPoint{320, 160}));
}

// The dial has the same rectangle as the detail view's compass. The twelve columns are 15 pixels
// apart, 30 in the large set, so the last starts at 30 + 11 * 15 = 195; checking the first and
// last catches a wrong step between them.
TEST(SatelliteLayout, BothSizes)
{
    const struct {
        const char* what;
        SatelliteLayout l;
        int barTop;
        ScreenRect dial;
        ScreenPoint centre;
        int radius;
        ScreenPoint panel;
        int column0;
        int column11;
        int baseline;
        int levelHeight;
        ScreenRect label0;
    } cases[] = {
        {"240x320", ComputeSatelliteLayout(SMALL_WINDOW, false, SMALL_SKY_ART), 272, {40, 3, 200, 163}, {120, 83}, 72,
         {16, 173}, 30, 195, 240, 51, {30, 242, 45, 255}},
        {"480x640", ComputeSatelliteLayout(LARGE_WINDOW, true, LARGE_SKY_ART), 544, {80, 7, 400, 327}, {240, 167}, 144,
         {32, 346}, 60, 390, 480, 102, {60, 484, 90, 510}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.l.barTop, c.barTop);
        EXPECT_EQ(c.l.dial, c.dial);
        EXPECT_EQ(c.l.centre, c.centre);
        EXPECT_EQ(c.l.plotRadius, c.radius);
        EXPECT_EQ(c.l.panel, c.panel);
        EXPECT_EQ(c.l.columnLeft[0], c.column0);
        EXPECT_EQ(c.l.columnLeft[11], c.column11);
        EXPECT_EQ(c.l.baseline, c.baseline);
        EXPECT_EQ(c.l.levelHeight, c.levelHeight);
        EXPECT_EQ(c.l.ColumnLabel(0), c.label0);
    }
}

// The distance from the centre is plotRadius * (90 - elevation) / 90, with azimuth 0 up and 90 to
// the right. At elevation 45 that is 72 * 45 / 90 = 36, so azimuth 90 gives x = 120 + 36 = 156.
// Elevations out of range are not clamped: -10 gives 80, beyond the ring, and 100 gives -8, which
// crosses the centre.
TEST(SatelliteLayout, MarkersFollowAzimuthAndElevation)
{
    const SatelliteLayout l = ComputeSatelliteLayout(SMALL_WINDOW, false, SMALL_SKY_ART);
    const struct {
        int elevation, azimuth;
        ScreenPoint expected;
    } cases[] = {
        {45, 90, {156, 83}},  {0, 0, {120, 11}},   {90, 0, {120, 83}},  {0, 180, {120, 155}},
        {0, 270, {48, 83}},   {-10, 0, {120, 3}},  // below the horizon: outside the ring
        {100, 0, {120, 91}},  // beyond the zenith: the opposite side
    };
    for (const auto& c : cases)
        EXPECT_EQ(SatelliteMarkerCentre(l, c.elevation, c.azimuth), c.expected)
            << "elevation " << c.elevation << " azimuth " << c.azimuth;
    EXPECT_EQ(SatelliteMarkerDisc(l, {156, 83}), (ScreenRect{151, 78, 161, 88}));
    EXPECT_EQ(SatelliteMarkerLabel(l, {156, 83}), (ScreenRect{161, 77, 201, 117}));
}

// A signal of 99 fills the level's full height and the rest is in proportion, rounded down: 40 *
// 51 / 99 = 20.6 gives 20. Values over 99 are not capped, so callers can get a rise taller than
// the scale.
TEST(SatelliteLayout, LevelRisesWithTheSignal)
{
    const SatelliteLayout small = ComputeSatelliteLayout(SMALL_WINDOW, false, SMALL_SKY_ART);
    const SatelliteLayout large = ComputeSatelliteLayout(LARGE_WINDOW, true, LARGE_SKY_ART);
    EXPECT_EQ(SatelliteLevelRise(small, 0), 0);
    EXPECT_EQ(SatelliteLevelRise(small, 99), 51);
    EXPECT_EQ(SatelliteLevelRise(small, 40), 20);
    EXPECT_EQ(SatelliteLevelRise(large, 99), 102);
    EXPECT_GT(SatelliteLevelRise(small, 120), 51); // above the scale
}

std::vector<int> Prns(const std::vector<SatelliteInfo>& list)
{
    std::vector<int> prns;
    for (const SatelliteInfo& s : list)
        prns.push_back(s.prn);
    return prns;
}

// Up to twelve satellites keep their given order, even with used and unused mixed; sorting starts
// only when some must be left out. Being used outranks signal: PRN 1 with 20 comes before the
// unused PRN 2 with 45.
TEST(SatelliteSlots, PanelTakesTwelveColumns)
{
    auto sky = [](int count, auto make) {
        std::vector<SatelliteInfo> list;
        for (int i = 0; i < count; ++i)
            list.push_back(make(i));
        return list;
    };
    // Thirteen in view, the used ones scattered, two of equal strength among the unused.
    const std::vector<SatelliteInfo> thirteen = sky(13, [](int i) {
        const int snr[] = {20, 45, 30, 10, 30, 40, 5, 25, 35, 15, 42, 8, 30};
        return SatelliteInfo{i + 1, 10, 10, snr[i], i % 4 == 0 ? 1 : 0};
    });
    const struct {
        const char* what;
        std::vector<SatelliteInfo> sky;
        std::vector<int> panel;
    } cases[] = {
        {"empty: twelve empty columns", {}, std::vector<int>(12, 0)},
        {"three: in their order, then empty",
         {{9, 10, 10, 10, 0}, {2, 20, 20, 40, 1}, {30, 30, 30, 30, 1}},
         {9, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"twelve: unchanged", sky(12, [](int i) { return SatelliteInfo{12 - i, 5, 5, i, i % 2}; }),
         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        // The used (1, 5, 9, 13) by signal, 5 and 13 of equal signal in their order; then the
        // rest by signal, the weakest (7) left out.
        {"thirteen: used first, then the strongest", thirteen, {9, 5, 13, 1, 2, 11, 6, 3, 8, 10, 4, 12}},
    };
    for (const auto& c : cases) {
        const std::vector<SatelliteInfo> slots = PanelSlots(c.sky);
        EXPECT_EQ(Prns(slots), c.panel) << c.what;
        // Columns without a satellite hold a default SatelliteInfo, not just a PRN of 0, so no
        // signal or position is left in them.
        for (std::size_t i = c.sky.size(); i < slots.size(); ++i)
            EXPECT_EQ(slots[i], SatelliteInfo{}) << c.what << ": slot " << i;
    }
    // The order alone keeps every satellite.
    EXPECT_EQ(PanelOrder(thirteen).size(), 13u);
}

// The panel starts below the logo with the same gap as above it: 5 + 100 + 5 = 110, and 10 + 200 +
// 10 = 220 in the large set. The check box hangs from the bar instead, 30 or 60 pixels above it,
// so the logo's height does not move it.
TEST(HomeLayout, BothSizes)
{
    const HomeLayout small = ComputeHomeLayout(SMALL_WINDOW, false, {210, 100});
    EXPECT_EQ(small.logo, (ScreenPoint{15, 5}));
    EXPECT_EQ(small.panel, (ScreenPoint{0, 110}));
    EXPECT_EQ(small.checkBox, (ScreenRect{10, 242, 25, 257}));
    EXPECT_EQ(small.label, (ScreenRect{27, 242, 150, 272}));
    EXPECT_EQ(small.label.bottom, small.barTop); // the label ends at the bar

    const HomeLayout large = ComputeHomeLayout(LARGE_WINDOW, true, {420, 200});
    EXPECT_EQ(large.logo, (ScreenPoint{30, 10}));
    EXPECT_EQ(large.panel, (ScreenPoint{0, 220}));
    EXPECT_EQ(large.checkBox, (ScreenRect{20, 484, 50, 514}));
    EXPECT_EQ(large.label, (ScreenRect{54, 484, 300, 544}));
}

TEST(HomeLayout, WideLogoIsCentredWithANegativeOffset)
{
    const HomeLayout h = ComputeHomeLayout(SMALL_WINDOW, false, {301, 100});
    EXPECT_EQ(h.logo.x, -30); // -30.5 truncated toward zero: clipped evenly to within a pixel
}

} // namespace
