// Screens drawn over a kept base against the same screens drawn whole: the window's pixels
// must not tell them apart, whatever came before, and the base is drawn again only when
// what it is made of changes.
#include "FakeArtwork.h"
#include "ScreenBuffer.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

enum class Kind { Detail, Satellite };

struct Tick {
    const char* what;
    Kind kind;
    int width, height;
    DashboardReadings readings;
    std::vector<SatelliteInfo> satellites;
    DisplayUnits units = DisplayUnits::Metric;
};

DashboardReadings Moving(double heading, double speed, double altitude, int used, int fix)
{
    DashboardReadings r;
    r.heading = heading;
    r.speedKmh = speed;
    r.speedMph = speed * 0.6215;
    r.altitudeM = altitude;
    r.altitudeFt = altitude * 3.28;
    r.satsUsed = used;
    r.satsInView = used + 3;
    r.fixQuality = fix;
    r.latMinutes = 2887.038 + heading;
    r.lonMinutes = -691.0 - speed;
    return r;
}

// Readings without a live fix: the state's line over the screen, no values.
DashboardReadings Status(SourceState state, const wchar_t* line, int seen = 0)
{
    DashboardReadings r = Moving(123, 45, 678, 0, 0);
    r.satsInView = seen;
    r.sourceState = state;
    r.status = line;
    return r;
}

// The first pixel of the window's area where the two buffers differ, "" when none does.
std::string FirstDifference(const ScreenBuffer& expected, const ScreenBuffer& actual)
{
    for (int y = 0; y < expected.window.bottom; ++y)
        for (int x = 0; x < expected.window.right; ++x)
            if (expected.At(x, y) != actual.At(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): whole " + Hex(expected.At(x, y)) +
                       ", over the base " + Hex(actual.At(x, y));
    return "";
}

class ScreenBaseTicks : public ::testing::Test {
protected:
    // Draws the tick both ways, each into its own buffer of that size (kept from tick to tick,
    // so what a tick leaves behind is there for the next), and compares them.
    void Run(const Tick& t)
    {
        SCOPED_TRACE(t.what);
        auto& whole = Buffer(m_whole, t.width, t.height);
        auto& overBase = Buffer(m_overBase, t.width, t.height);
        const bool large = t.width > 500 || t.height > 500;
        std::vector<SatelliteInfo> forWhole = t.satellites;
        std::vector<SatelliteInfo> forBase = t.satellites;
        FillScreenFrame(whole.dc, whole.window, large);
        std::vector<COLORREF> before;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                before.push_back(overBase.At(x, y));
        if (t.kind == Kind::Detail) {
            RenderDetailView(whole.dc, whole.window, large, t.readings, t.units, artwork);
            DrawDetailScreen(overBase.dc, overBase.window, large, t.readings, t.units, artwork, base);
        } else {
            RenderSatelliteView(whole.dc, whole.window, large, t.readings, forWhole, artwork);
            DrawSatelliteScreen(overBase.dc, overBase.window, large, t.readings, forBase, artwork, base);
        }
        EXPECT_EQ(FirstDifference(whole, overBase), "");
        // The changes the base reports hold every pixel the tick changed.
        if (const std::optional<std::vector<ScreenRect>> changes = base.TakeChanges()) {
            ++reportedChanges;
            long missed = 0;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x) {
                    auto holds = [x, y](const ScreenRect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    };
                    if (overBase.At(x, y) != before[static_cast<std::size_t>(y) * t.width + x] &&
                        std::none_of(changes->begin(), changes->end(), holds))
                        ++missed;
                }
            EXPECT_EQ(missed, 0) << "changed pixels outside the reported rectangles";
            EXPECT_FALSE(base.TakeChanges()) << "taken once";
        }
        EXPECT_EQ(overBase.dc.GetCurrentPen(), whole.dc.GetCurrentPen());
        EXPECT_EQ(overBase.dc.GetCurrentBrush(), whole.dc.GetCurrentBrush());
        EXPECT_EQ(overBase.dc.GetCurrentFont(), whole.dc.GetCurrentFont());
        EXPECT_EQ(overBase.dc.GetBkColor(), whole.dc.GetBkColor());
        EXPECT_EQ(overBase.dc.GetBkMode(), whole.dc.GetBkMode());
    }

    fake::Artwork artwork;
    ScreenBase base;
    int reportedChanges = 0; // ticks whose changes the base knew

    using Buffers = std::vector<std::unique_ptr<ScreenBuffer>>;
    Buffers& OverBaseBuffers() { return m_overBase; }

private:
    static ScreenBuffer& Buffer(Buffers& buffers, int width, int height)
    {
        for (auto& b : buffers)
            if (b->window.right == width && b->window.bottom == height)
                return *b;
        buffers.push_back(std::make_unique<ScreenBuffer>(width, height));
        return *buffers.back();
    }
    Buffers m_whole, m_overBase;
};

TEST_F(ScreenBaseTicks, EveryTickMatchesTheWholeScreenAndTheBaseIsRedrawnOnlyWhenItsPartsChange)
{
    const std::vector<SatelliteInfo> sky{{4, 40, 100, 30, 1}, {9, 10, 250, 12, 0}, {17, 80, 10, 45, 1}};
    const std::vector<SatelliteInfo> movedSky{{4, 42, 104, 33, 1}, {9, -5, 250, 0, 0}, {22, 30, 300, 120, 1}};
    // Fourteen of several systems: every shape, labels moved off their neighbours and wide
    // panel labels on the second row.
    std::vector<SatelliteInfo> manySystems;
    const GnssSystem systems[] = {GnssSystem::GPS,     GnssSystem::GLONASS, GnssSystem::Galileo, GnssSystem::BeiDou,
                                  GnssSystem::SBAS,    GnssSystem::QZSS,    GnssSystem::NavIC};
    for (int i = 0; i < 14; ++i)
        manySystems.push_back({100 + i, 20 + 4 * i, 26 * i, 20 + i, i % 3 == 0 ? 1 : 0, systems[i % 7], 120 + i});
    struct Step {
        Tick tick;
        int rebuilds; // the base's count after the tick
    };
    const Step steps[] = {
        {{"first detail", Kind::Detail, 240, 320, Moving(10, 20, 300, 5, 1), {}}, 1},
        {{"needles and texts move", Kind::Detail, 240, 320, Moving(200, 140, -250, 9, 1), {}}, 1},
        {{"the lamp goes red", Kind::Detail, 240, 320, Moving(359.96, 300, 12345.6, 0, 0), {}}, 1},
        {{"a status line", Kind::Detail, 240, 320, Status(SourceState::NoFix, L"No fix: 9 satellites seen", 9), {}}, 1},
        {{"a longer one", Kind::Detail, 240, 320,
          Status(SourceState::NoData, L"No data from the receiver for 12 s"), {}, DisplayUnits::Imperial}, 1},
        {{"imperial units", Kind::Detail, 240, 320, Moving(90, 55, 1234.5, 12, 2), {}, DisplayUnits::Imperial}, 1},
        {{"to the satellite view", Kind::Satellite, 240, 320, Status(SourceState::NoSource, L"No gpsd at localhost:2947"), sky}, 2},
        {{"satellites move", Kind::Satellite, 240, 320, Status(SourceState::NoFix, L"No fix: 3 satellites seen", 3), movedSky}, 2},
        {{"every system", Kind::Satellite, 240, 320, {}, manySystems}, 2},
        {{"none in view", Kind::Satellite, 240, 320, {}, {}}, 2},
        {{"a larger window", Kind::Satellite, 480, 640, Status(SourceState::NoData, L"gpsd has no receiver"), sky}, 3},
        {{"every system, large", Kind::Satellite, 480, 640, {}, manySystems}, 3},
        {{"back to the detail view", Kind::Detail, 480, 640, Moving(45, 80, 100, 7, 1), {}}, 4},
        {{"and again", Kind::Detail, 480, 640, Status(SourceState::NoData, L"No data from the receiver for 4 s"), {}}, 4},
        {{"the fix is back", Kind::Detail, 480, 640, Moving(46, 81, 101, 7, 1), {}}, 4},
        {{"landscape", Kind::Detail, 640, 480, Moving(270, 260, 9999, 3, 1), {}}, 5},
        {{"the small window again", Kind::Detail, 240, 320, Moving(0, 0, 0, 0, 0), {}}, 6},
    };
    int partial = 0;
    for (const Step& step : steps) {
        const int rebuildsBefore = base.Rebuilds();
        Run(step.tick);
        EXPECT_EQ(base.Rebuilds(), step.rebuilds) << step.tick.what;
        // Over an unchanged base only the last tick's moving pieces are put back.
        if (base.Rebuilds() == rebuildsBefore)
            ++partial;
        EXPECT_EQ(base.PartialRestores(), partial) << step.tick.what;
    }
    // Each tick that put back only the last one's pieces knew what it changed.
    EXPECT_EQ(reportedChanges, partial);
    // The compass hub over its needle came from the base's cover.
    EXPECT_TRUE(base.HoldsCover());
}

// What else is drawn into the buffer between ticks is not known to the base: after it is
// told, the next tick copies all of the base again.
TEST_F(ScreenBaseTicks, ABufferDrawnByOthersGetsTheWholeBaseBack)
{
    Run({"first", Kind::Satellite, 240, 320, {}, {{4, 40, 100, 30, 1}}});
    ScreenBuffer& buffer = *OverBaseBuffers().back();
    buffer.dc.FillSolidRect(0, 0, 240, 320, RGB(1, 2, 3));
    base.ForgetBuffer();
    Run({"after another drawing", Kind::Satellite, 240, 320, {}, {{5, 41, 101, 31, 1}}});
    EXPECT_EQ(base.PartialRestores(), 0);
    EXPECT_EQ(reportedChanges, 0) << "a whole restore changes what it likes";
    EXPECT_EQ(base.Rebuilds(), 1);
}

TEST_F(ScreenBaseTicks, MissingPicturesAreLeftOutOfTheBaseAsOfTheWholeScreen)
{
    Run({"all pictures", Kind::Detail, 240, 320, Moving(10, 20, 300, 5, 1), {}});
    artwork.missing = {135, 137, 145};
    Run({"no compass, value plate or green lamp", Kind::Detail, 240, 320, Moving(30, 20, 300, 5, 1), {}});
    EXPECT_FALSE(base.HoldsCover()) << "no compass, no hub";
    artwork.missing = {150};
    Run({"no sky-plot dial", Kind::Satellite, 240, 320, {}, {{4, 40, 100, 30, 1}}});
    EXPECT_EQ(base.Rebuilds(), 3);
}

// A window too narrow for the plate row puts the plates over one another: a text must then
// stay under the plate stacked above it, so the screen is drawn whole, not over the base.
TEST_F(ScreenBaseTicks, OverlappingPlatesDrawTheScreenWhole)
{
    Run({"narrow", Kind::Detail, 120, 320, Moving(10, 20, 300, 5, 1), {}});
    Run({"narrow, moved", Kind::Detail, 120, 320, Moving(100, 90, 30, 2, 0), {}});
    EXPECT_EQ(base.Rebuilds(), 0);
    // Wide enough again: the base comes back.
    Run({"wide", Kind::Detail, 240, 320, Moving(10, 20, 300, 5, 1), {}});
    EXPECT_EQ(base.Rebuilds(), 1);
}

TEST_F(ScreenBaseTicks, ClearedBaseIsDrawnAgain)
{
    Run({"first", Kind::Satellite, 240, 320, {}, {}});
    base.Clear();
    EXPECT_FALSE(base.Holds({}));
    Run({"after clearing", Kind::Satellite, 240, 320, {}, {{4, 40, 100, 30, 1}}});
    EXPECT_EQ(base.Rebuilds(), 2);
}

} // namespace
