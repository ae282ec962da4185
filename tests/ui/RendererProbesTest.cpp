// Pixel probes on frames drawn with plain test pictures, at the points the layout rules give.
#include "FakeArtwork.h"
#include "ScreenBuffer.h"
#include "core/Units.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/NeedleGeometry.h"
#include "ui/ScreenRenderers.h"
#include "ui/SkyPlotLayout.h"
#include "ui/StatusLine.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

constexpr COLORREF IN_FIX_FILL = RGB(0, 200, 0);
constexpr COLORREF OUT_OF_FIX_FILL = RGB(200, 0, 0);
constexpr COLORREF IN_FIX_LEVEL = RGB(0, 255, 0);
constexpr COLORREF OUT_OF_FIX_LEVEL = RGB(255, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF NEEDLE_GREY = RGB(89, 89, 89);

// True when any pixel within `radius` of p has the colour: lines are probed near their
// ideal points, so the test does not depend on the rasteriser's choice of step.
bool Near(const ScreenBuffer& b, ScreenPoint p, COLORREF colour, int radius = 1)
{
    return b.Count({p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1}, colour) > 0;
}

// The first pixel outside `except` where the two buffers differ within the window, "" when
// none does.
std::string DifferenceOutside(const ScreenBuffer& a, const ScreenBuffer& b, const ScreenRect& except)
{
    for (int y = 0; y < a.window.bottom; ++y)
        for (int x = 0; x < a.window.right; ++x) {
            const bool inside = x >= except.left && x < except.right && y >= except.top && y < except.bottom;
            if (!inside && a.At(x, y) != b.At(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(a.At(x, y)) + " against " +
                       Hex(b.At(x, y));
        }
    return "";
}

constexpr wchar_t LONG_STATUS[] =
    L"No gpsd at a-very-long-host-name.in-a-long-domain.example.org:2947 for a long while now";

class ScreenProbes : public ::testing::Test {
protected:
    // Draws with the buffer's selections recorded, and checks they come back.
    template <typename Draw>
    void DrawKeepingSelections(ScreenBuffer& b, Draw draw)
    {
        FillScreenFrame(b.dc, b.window, b.window.right > 500 || b.window.bottom > 500);
        CPen* pen = b.dc.GetCurrentPen();
        CBrush* brush = b.dc.GetCurrentBrush();
        CFont* font = b.dc.GetCurrentFont();
        draw();
        EXPECT_EQ(b.dc.GetCurrentPen(), pen);
        EXPECT_EQ(b.dc.GetCurrentBrush(), brush);
        EXPECT_EQ(b.dc.GetCurrentFont(), font);
        EXPECT_EQ(b.dc.GetCurrentBitmap(), &b.bitmap);
    }

    fake::Artwork artwork;
};

// ---- Detail View ----------------------------------------------------------------------

class DetailProbes : public ScreenProbes {
protected:
    void Draw(const DashboardReadings& readings, DisplayUnits units = DisplayUnits::Metric)
    {
        DrawKeepingSelections(small, [&] { RenderDetailView(small.dc, small.window, false, readings, units, artwork); });
    }
    ScreenBuffer small{240, 320};
};

TEST_F(DetailProbes, DialAndPlateCornersShowTheBackground)
{
    Draw({});
    const ScreenPoint keyed[] = {{40, 3}, {199, 3}, {40, 162}, {199, 162}, // compass dial corners
                                 {8, 184}, {74, 250},                      // speedometer
                                 {2, 167}, {89, 181},                      // latitude plate corners
                                 {161, 253}, {234, 267}};                  // satellites plate
    for (const ScreenPoint& p : keyed)
        EXPECT_EQ(small.At(p), fake::BACKGROUND) << p.x << ", " << p.y << ": " << Hex(small.At(p));
    EXPECT_EQ(small.At(60, 83), fake::DIAL_FACE);
    EXPECT_EQ(small.At(3, 167), fake::PLATE);
    // The page stops at the bar; the bar keeps its colour.
    EXPECT_EQ(small.At(0, 271), fake::BACKGROUND);
    EXPECT_EQ(small.At(0, 272), BUTTON_BAR_COLOUR);
}

TEST_F(DetailProbes, LampDialFollowsTheFixQuality)
{
    const struct {
        int quality;
        COLORREF face;
    } cases[] = {{-1, fake::RED_LAMP_FACE}, {0, fake::RED_LAMP_FACE}, {1, fake::GREEN_LAMP_FACE}, {2, fake::GREEN_LAMP_FACE}};
    for (const auto& c : cases) {
        DashboardReadings r;
        r.fixQuality = c.quality;
        Draw(r);
        EXPECT_EQ(small.At(198, 192), c.face) << "quality " << c.quality << ": " << Hex(small.At(198, 192));
    }
}

TEST_F(DetailProbes, NeedlesFollowTheReadingsInTheChosenUnits)
{
    DashboardReadings r;
    r.speedKmh = 100.0; // straight up from (41, 217) to (41, 195)
    r.speedMph = 62.15;
    r.altitudeM = 0.0; // all three altimeter needles up
    r.altitudeFt = 2550.0; // the hundreds needle points down, the others aside
    r.heading = 90.0;
    r.fixQuality = 1;

    Draw(r, DisplayUnits::Metric);
    EXPECT_EQ(small.At(41, 200), WHITE);
    EXPECT_EQ(small.At(120, 195), WHITE);       // only the longest needle reaches here
    EXPECT_EQ(small.At(120, 215), NEEDLE_GREY); // hub drawn over the needles' roots
    EXPECT_TRUE(Near(small, {160, 83}, ORANGE_COLOUR)); // compass pointing half, towards E
    EXPECT_TRUE(Near(small, {80, 83}, NEEDLE_GREY));    // its tail, towards W

    Draw(r, DisplayUnits::Imperial);
    EXPECT_EQ(small.At(41, 200), fake::DIAL_FACE) << "imperial speed moves the needle away";
    EXPECT_NE(small.At(120, 195), WHITE) << "2550 ft turns the altimeter needles";

    Draw(r, DisplayUnits::Nautical);
    EXPECT_EQ(small.At(41, 200), fake::DIAL_FACE) << "54 kn is not where 100 km/h points";
    EXPECT_NE(small.At(120, 195), WHITE) << "the nautical altimeter reads feet";
}

TEST_F(DetailProbes, NauticalSpeedMovesTheSameDialByKnots)
{
    DashboardReadings r;
    r.fixQuality = 1;
    r.speedKmh = 100.0 * KNOTS_TO_KMH; // 100 kn: straight up, where 100 km/h points
    r.speedMph = r.speedKmh * 0.6215;
    Draw(r, DisplayUnits::Nautical);
    EXPECT_EQ(small.At(41, 200), WHITE);
    Draw(r, DisplayUnits::Metric);
    EXPECT_EQ(small.At(41, 200), fake::DIAL_FACE);
}

// Without a live fix nothing of the last reading shows: the frame is the one of a fix-less
// source that never had values. The status line adds its box within its rectangle only.
TEST_F(DetailProbes, WithoutAFixTheNeedlesRestAndOnlyTheStatusLineIsAdded)
{
    DashboardReadings stale;
    stale.heading = 200.0;
    stale.speedKmh = 140.0;
    stale.speedMph = 87.0;
    stale.altitudeM = 2345.0;
    stale.altitudeFt = 7693.0;
    stale.latMinutes = 2887.038;
    stale.lonMinutes = -691.0;
    stale.satsInView = 9;
    DashboardReadings nothing;
    nothing.satsInView = 9;
    for (const DisplayUnits units : {DisplayUnits::Metric, DisplayUnits::Imperial, DisplayUnits::Nautical}) {
        SCOPED_TRACE(static_cast<int>(units));
        ScreenBuffer restful(240, 320);
        DrawKeepingSelections(restful, [&] { RenderDetailView(restful.dc, restful.window, false, nothing, units, artwork); });
        Draw(stale, units);
        EXPECT_EQ(DifferenceOutside(small, restful, {}), "") << "a value of the last reading shows";
        // The needles at their zero stops: the speedometer's 16.8 degrees left of down, the
        // altimeter's and the compass's straight up.
        EXPECT_TRUE(Near(small, NeedlePoint({41, 217}, 20, -16.8), WHITE));
        EXPECT_EQ(small.At(120, 195), WHITE);
        EXPECT_TRUE(Near(small, {120, 40}, ORANGE_COLOUR));
    }

    const DetailLayout layout = ComputeDetailLayout(small.window, false, DetailArtworkSizes{{160, 160}, {88, 15}, {54, 15}, {67, 67}, {67, 67}, {67, 67}, {74, 15}});
    const ScreenRect area = DetailStatusLineRect(layout, small.window);
    for (const wchar_t* line : {L"No fix: 9 satellites seen", LONG_STATUS}) {
        SCOPED_TRACE(std::string(line, line + std::wcslen(line)));
        DashboardReadings withLine = stale;
        withLine.sourceState = SourceState::NoFix;
        withLine.status = line;
        ScreenBuffer without(240, 320);
        DrawKeepingSelections(without, [&] { RenderDetailView(without.dc, without.window, false, stale, DisplayUnits::Metric, artwork); });
        Draw(withLine);
        EXPECT_EQ(DifferenceOutside(small, without, area), "") << "the line drew outside its rectangle";
        EXPECT_GT(small.Count(area, DARK_COLOUR), 0);
        EXPECT_GT(small.Count(area, ORANGE_COLOUR), 0);
    }
}

TEST_F(DetailProbes, SatellitesNeedleAndTextsAreDrawn)
{
    DashboardReadings r;
    r.satsUsed = 6; // tip (197, 239)
    r.satsInView = 9;
    Draw(r);
    EXPECT_TRUE(Near(small, {197, 234}, WHITE));
    const ScreenRect texts[] = {{2, 168, 90, 183},    {93, 168, 147, 183},  {150, 168, 238, 183},
                                {5, 254, 79, 269},    {83, 254, 157, 269},  {161, 254, 235, 269}};
    for (const ScreenRect& t : texts)
        EXPECT_GT(small.Count(t, ORANGE_COLOUR), 0) << "no ink in the text at " << t.left << ", " << t.top;
}

TEST_F(DetailProbes, MissingPicturesAreSkippedAndTheRestDrawn)
{
    artwork.missing = {135, 146};
    Draw({});
    EXPECT_EQ(small.At(60, 83), fake::BACKGROUND);     // no compass dial, and no needle on it
    EXPECT_EQ(small.At(120, 60), fake::BACKGROUND);
    const ScreenRect page{0, 0, 240, 272};
    EXPECT_EQ(small.Count(page, fake::RED_LAMP_FACE), 0); // no fix dial
    EXPECT_EQ(small.At(3, 167), fake::PLATE);
}

TEST_F(DetailProbes, LargeScreenUsesTheLargeSet)
{
    ScreenBuffer large(480, 640);
    DashboardReadings r;
    r.fixQuality = 1;
    DrawKeepingSelections(large, [&] { RenderDetailView(large.dc, large.window, true, r, DisplayUnits::Metric, artwork); });
    EXPECT_EQ(large.At(80, 7), fake::BACKGROUND);
    EXPECT_EQ(large.At(120, 167), fake::DIAL_FACE);
    EXPECT_EQ(large.At(397, 380), fake::GREEN_LAMP_FACE);
    EXPECT_EQ(large.At(0, 543), fake::BACKGROUND);
    EXPECT_EQ(large.At(0, 544), BUTTON_BAR_COLOUR);
}

// ---- Satellite view -------------------------------------------------------------------

class SatelliteProbes : public ScreenProbes {
protected:
    void Draw(const std::vector<SatelliteInfo>& list)
    {
        DrawKeepingSelections(small, [&] { RenderSatelliteView(small.dc, small.window, false, {}, list, artwork); });
    }
    // A column's inside: a 2-pixel pen's round ends reach a pixel into the neighbours.
    ScreenRect Column(int i) const { return {32 + 15 * i, 173, 43 + 15 * i, 243}; }
    ScreenRect Label(int i) const { return {30 + 15 * i, 242, 45 + 15 * i, 255}; }
    int LevelInk(const ScreenRect& r) const
    {
        return small.Count(r, IN_FIX_LEVEL) + small.Count(r, OUT_OF_FIX_LEVEL);
    }
    ScreenBuffer small{240, 320};
};

TEST_F(SatelliteProbes, EmptyListShowsTwelveEmptySlots)
{
    Draw({});
    const ScreenRect page{0, 0, 240, 272};
    EXPECT_EQ(small.Count(page, IN_FIX_FILL) + small.Count(page, OUT_OF_FIX_FILL), 0);
    EXPECT_EQ(LevelInk(page), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_GT(small.Count(Label(i), ORANGE_COLOUR), 0) << "no \"--\" in slot " << i;
    EXPECT_EQ(small.At(40, 3), fake::BACKGROUND); // dial corner
    EXPECT_EQ(small.At(60, 83), fake::DIAL_FACE);
    EXPECT_EQ(small.At(17, 174), fake::PANEL);
    EXPECT_EQ(small.At(16, 173), fake::BACKGROUND); // panel corner
    // Centre cross, excluding its end points.
    EXPECT_EQ(small.At(110, 83), ORANGE_COLOUR);
    EXPECT_EQ(small.At(129, 83), ORANGE_COLOUR);
    EXPECT_EQ(small.At(120, 73), ORANGE_COLOUR);
    EXPECT_EQ(small.At(130, 83), fake::DIAL_FACE);
}

TEST_F(SatelliteProbes, MarkersSitWhereAzimuthAndElevationPutThem)
{
    std::vector<SatelliteInfo> list{
        {12, 45, 90, 30, 1}, // used: green disc at (156, 83)
        {25, 0, 0, 30, 0},   // not used: red disc at (120, 11)
        {31, 90, 0, 30, 1},  // at the centre
    };
    Draw(list);
    EXPECT_EQ(small.At(156, 83), IN_FIX_FILL);
    EXPECT_EQ(small.At(151, 83), ORANGE_COLOUR); // the disc's outline
    EXPECT_EQ(small.At(149, 83), fake::DIAL_FACE);
    EXPECT_EQ(small.At(120, 11), OUT_OF_FIX_FILL);
    EXPECT_EQ(small.At(120, 83), IN_FIX_FILL); // over the centre cross
    // The PRN in white beside the marker.
    EXPECT_GT(small.Count({161, 77, 201, 117}, WHITE), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(small.Count(Label(i), ORANGE_COLOUR), 0) << "slot " << i;
    for (int i = 3; i < 12; ++i) {
        EXPECT_GT(small.Count(Label(i), ORANGE_COLOUR), 0) << "slot " << i;
        EXPECT_EQ(LevelInk(Column(i)), 0) << "slot " << i;
    }
}

TEST_F(SatelliteProbes, LevelMarksRiseWithTheSignal)
{
    std::vector<SatelliteInfo> list{
        {7, 30, 30, 0, 1},   // on the baseline, y 240
        {8, 30, 60, 99, 0},  // HL above it, y 189
        {0, 30, 90, 40, 1},  // an empty slot draws no mark whatever its signal
        {9, 30, 120, 120, 1} // above the scale
    };
    Draw(list);
    EXPECT_EQ(small.At(37, 240), IN_FIX_LEVEL) << Hex(small.At(37, 240));
    EXPECT_EQ(small.Count({30, 173, 45, 239}, IN_FIX_LEVEL), 0);
    EXPECT_EQ(small.At(52, 189), OUT_OF_FIX_LEVEL) << Hex(small.At(52, 189));
    EXPECT_EQ(small.Count({45, 191, 60, 243}, OUT_OF_FIX_LEVEL), 0);
    EXPECT_EQ(LevelInk(Column(2)), 0);
    EXPECT_GT(small.Count(Label(2), ORANGE_COLOUR), 0);
    EXPECT_EQ(small.At(82, 240 - 61), IN_FIX_LEVEL);
}

// The status line over the screen: inside its rectangle, a long text shortened, a marker
// on the horizon straight south (the lowest a marker sits) left whole.
TEST_F(SatelliteProbes, StatusLineStaysInItsRectangleAndOffTheMarkers)
{
    const std::vector<SatelliteInfo> sky{{7, 0, 180, 30, 0}, {9, 0, 170, 20, 1}, {12, 45, 90, 30, 1}};
    const SatelliteLayout layout = ComputeSatelliteLayout(small.window, false, SatelliteArtworkSizes{{160, 160}, {208, 94}});
    const ScreenRect area = SatelliteStatusLineRect(layout, small.window);
    ASSERT_GT(area.Height(), 0);
    for (const wchar_t* line : {L"No data from the receiver for 12 s", LONG_STATUS}) {
        SCOPED_TRACE(std::string(line, line + std::wcslen(line)));
        std::vector<SatelliteInfo> plain = sky;
        ScreenBuffer without(240, 320);
        DrawKeepingSelections(without, [&] { RenderSatelliteView(without.dc, without.window, false, {}, plain, artwork); });
        DashboardReadings r;
        r.sourceState = SourceState::NoData;
        r.status = line;
        std::vector<SatelliteInfo> list = sky;
        DrawKeepingSelections(small, [&] { RenderSatelliteView(small.dc, small.window, false, r, list, artwork); });
        EXPECT_EQ(DifferenceOutside(small, without, area), "") << "the line drew outside its rectangle";
        EXPECT_GT(small.Count(area, DARK_COLOUR), 0);
        EXPECT_GT(small.Count(area, ORANGE_COLOUR), 0);
        const ScreenRect page{0, 0, 240, 272};
        EXPECT_EQ(small.Count(page, OUT_OF_FIX_FILL), without.Count(page, OUT_OF_FIX_FILL)) << "a marker covered";
        EXPECT_EQ(small.Count(page, IN_FIX_FILL), without.Count(page, IN_FIX_FILL)) << "a marker covered";
    }
}

TEST_F(SatelliteProbes, EverySatelliteIsPlacedAndThePanelTakesTheUsedThenTheStrongest)
{
    // Sixteen in view: four used (odd signal), twelve unused; each its own spot on the dial.
    std::vector<SatelliteInfo> list;
    for (int i = 0; i < 16; ++i)
        list.push_back({i + 1, 10 + 5 * (i % 4), 22 * i, 10 + 2 * i, i % 4 == 3 ? 1 : 0,
                        i % 2 == 0 ? GnssSystem::GPS : GnssSystem::GLONASS, i + 1});
    Draw(list);
    const SatelliteLayout l = ComputeSatelliteLayout(small.window, false, {{160, 160}, {208, 94}});
    for (const SatelliteInfo& r : list) {
        const ScreenPoint c = SatelliteMarkerCentre(l, r.elevation, r.azimuth);
        EXPECT_EQ(small.At(c.x, c.y), r.used != 0 ? IN_FIX_FILL : OUT_OF_FIX_FILL) << "prn " << r.prn;
    }
    // Columns 0 to 3: the four used (green marks), then the strongest unused (red).
    for (int i = 0; i < 12; ++i) {
        EXPECT_GT(small.Count(Column(i), i < 4 ? IN_FIX_LEVEL : OUT_OF_FIX_LEVEL), 0) << "column " << i;
        EXPECT_EQ(small.Count(Column(i), i < 4 ? OUT_OF_FIX_LEVEL : IN_FIX_LEVEL), 0) << "column " << i;
    }
    // The strongest used (PRN 16, SNR 40) leads: its mark at 240 - 20.
    EXPECT_TRUE(Near(small, {37, 220}, IN_FIX_LEVEL));
}

// Each system's marker is drawn inside the bounds the label placement keeps clear, with its
// fill at the centre; the label still goes right of it.
TEST_F(SatelliteProbes, EachSystemsMarkerStaysInsideItsBounds)
{
    ScreenBuffer empty{240, 320};
    DrawKeepingSelections(empty, [&] { RenderSatelliteView(empty.dc, empty.window, false, {}, {}, artwork); });
    const SatelliteLayout l = ComputeSatelliteLayout(small.window, false, {{160, 160}, {208, 94}});
    const ScreenPoint c{156, 83}; // elevation 45, azimuth 90
    for (GnssSystem system : {GnssSystem::GPS, GnssSystem::SBAS, GnssSystem::Galileo, GnssSystem::BeiDou,
                              GnssSystem::QZSS, GnssSystem::GLONASS, GnssSystem::NavIC}) {
        SCOPED_TRACE(GnssName(system));
        Draw({{40, 45, 90, 30, 1, system, 4}});
        const ScreenRect bounds = MarkerBounds(MarkerShapeOf(system), c, 1);
        const ScreenRect label = SatelliteMarkerLabel(l, c);
        long outside = 0;
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 240; ++x) {
                const bool inBounds = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
                const bool inLabel = x >= label.left && x < label.right && y >= label.top && y < label.bottom;
                if (!inBounds && !inLabel && small.At(x, y) != empty.At(x, y))
                    ++outside;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(small.At(c.x, c.y), IN_FIX_FILL);
        EXPECT_GT(small.Count(bounds, ORANGE_COLOUR), 0); // outlined
        EXPECT_GT(small.Count({bounds.right, label.top, label.right, label.bottom}, WHITE), 0);
    }
}

TEST_F(SatelliteProbes, ALabelMovesOutFromUnderTheNextMarker)
{
    // PRN 2 with PRN 7 just right of it: 2's label goes to its left, 7's stays right.
    const std::vector<SatelliteInfo> list{{2, 45, 90, 30, 1}, {7, 45, 80, 30, 0}};
    Draw(list);
    const SatelliteLayout l = ComputeSatelliteLayout(small.window, false, {{160, 160}, {208, 94}});
    const ScreenPoint two = SatelliteMarkerCentre(l, 45, 90);
    const ScreenPoint seven = SatelliteMarkerCentre(l, 45, 80);
    ASSERT_LT(seven.x - two.x, 14);
    EXPECT_GT(small.Count({two.x - 5 - 14, two.y - 6, two.x - 5, two.y + 7}, WHITE), 0) << "2 left of its marker";
    EXPECT_EQ(small.Count(MarkerBounds(MarkerShape::Disc, seven, 1), WHITE), 0) << "nothing white on 7's marker";
    EXPECT_GT(small.Count({seven.x + 5, seven.y - 6, seven.x + 45, seven.y + 34}, WHITE), 0);
}

TEST_F(SatelliteProbes, LargeScreenGeometry)
{
    ScreenBuffer large(480, 640);
    const std::vector<SatelliteInfo> list{{5, 0, 0, 99, 1}};
    DrawKeepingSelections(large, [&] { RenderSatelliteView(large.dc, large.window, true, {}, list, artwork); });
    EXPECT_EQ(large.At(240, 23), IN_FIX_FILL);              // (240, 167 - 144)
    EXPECT_EQ(large.At(75, 480 - 102), IN_FIX_LEVEL);        // HL 102 above the baseline
    EXPECT_EQ(large.At(80, 7), fake::BACKGROUND);
    EXPECT_EQ(large.At(0, 543), fake::BACKGROUND);
    EXPECT_EQ(large.At(0, 544), BUTTON_BAR_COLOUR);
}

// ---- Home -----------------------------------------------------------------------------

TEST_F(ScreenProbes, HomePlacesLogoPanelAndLabel)
{
    ScreenBuffer small(240, 320);
    HomeLayout h;
    DrawKeepingSelections(small, [&] { h = RenderHomeView(small.dc, small.window, false, artwork); });
    EXPECT_EQ(small.At(15, 5), fake::LOGO);
    EXPECT_EQ(small.At(224, 104), fake::LOGO);
    EXPECT_EQ(small.At(14, 5), BACKGROUND_COLOUR);
    EXPECT_EQ(small.At(0, 110), fake::INFORMATION);
    EXPECT_EQ(small.At(239, 229), fake::INFORMATION);
    EXPECT_GT(small.Count({27, 242, 150, 272}, WHITE), 0);
    EXPECT_EQ(small.Count({0, 272, 240, 320}, WHITE), 0);
    EXPECT_EQ(h.checkBox, (ScreenRect{10, 242, 25, 257}));
    EXPECT_EQ(small.dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(small.dc.GetTextColor(), WHITE);
}

TEST_F(ScreenProbes, HomeSkipsAMissingLogo)
{
    ScreenBuffer small(240, 320);
    artwork.missing = {173};
    DrawKeepingSelections(small, [&] { RenderHomeView(small.dc, small.window, false, artwork); });
    EXPECT_EQ(small.At(15, 5), BACKGROUND_COLOUR);
    EXPECT_EQ(small.At(0, 10), fake::INFORMATION); // the panel moves up to 10 s
    EXPECT_GT(small.Count({27, 242, 150, 272}, WHITE), 0);
}

} // namespace

namespace {

// What one screen leaves in the buffer (selections, colours, background mode) must not
// change the next frame of another.
TEST(ScreenSequence, AFrameDoesNotDependOnTheScreensBeforeIt)
{
    fake::Artwork artwork;
    DashboardReadings readings;
    readings.heading = 200.0;
    readings.speedKmh = 55.0;
    readings.satsUsed = 4;
    readings.fixQuality = 1;
    const std::vector<SatelliteInfo> sky{{4, 40, 100, 30, 1}, {9, 10, 250, 12, 0}};

    ScreenBuffer buffer(240, 320);
    auto detail = [&] {
        FillScreenFrame(buffer.dc, buffer.window, false);
        RenderDetailView(buffer.dc, buffer.window, false, readings, DisplayUnits::Metric, artwork);
    };
    auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                pixels.push_back(buffer.At(x, y));
        return pixels;
    };
    detail();
    const std::vector<COLORREF> first = snapshot();

    FillScreenFrame(buffer.dc, buffer.window, false);
    std::vector<SatelliteInfo> list = sky;
    RenderSatelliteView(buffer.dc, buffer.window, false, {}, list, artwork);
    FillScreenFrame(buffer.dc, buffer.window, false);
    RenderHomeView(buffer.dc, buffer.window, false, artwork);
    detail();
    EXPECT_TRUE(snapshot() == first);
}

} // namespace
