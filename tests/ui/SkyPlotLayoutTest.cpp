#include "ui/SkyPlotLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

static std::ostream& operator<<(std::ostream& os, const ScreenRect& r)
{
    return os << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr GnssSystem ALL_SYSTEMS[] = {GnssSystem::GPS,  GnssSystem::SBAS,    GnssSystem::Galileo, GnssSystem::BeiDou,
                                      GnssSystem::QZSS, GnssSystem::GLONASS, GnssSystem::NavIC};

TEST(SkyMarkers, EachSystemHasItsOwnShape)
{
    EXPECT_EQ(MarkerShapeOf(GnssSystem::GPS), MarkerShape::Disc);
    EXPECT_EQ(MarkerShapeOf(GnssSystem::GLONASS), MarkerShape::Diamond);
    EXPECT_EQ(MarkerShapeOf(GnssSystem::SBAS), MarkerShape::Square);
    EXPECT_EQ(MarkerShapeOf(GnssSystem::Galileo), MarkerShape::TriangleUp);
    EXPECT_EQ(MarkerShapeOf(GnssSystem::BeiDou), MarkerShape::TriangleDown);
    std::set<MarkerShape> shapes;
    for (GnssSystem system : ALL_SYSTEMS)
        shapes.insert(MarkerShapeOf(system));
    EXPECT_EQ(shapes.size(), std::size(ALL_SYSTEMS));
}

TEST(SkyMarkers, OutlinesAndBounds)
{
    const ScreenPoint c{100, 60};
    // The disc keeps the satellite disc's rectangle; the polygons pass through their corners,
    // so the bounds reach one pixel past the furthest corner.
    const struct {
        MarkerShape shape;
        std::vector<ScreenPoint> corners;
        ScreenRect bounds;
    } cases[] = {
        {MarkerShape::Disc, {}, {95, 55, 105, 65}},
        {MarkerShape::Diamond, {{100, 54}, {106, 60}, {100, 66}, {94, 60}}, {94, 54, 107, 67}},
        {MarkerShape::Square, {{96, 56}, {104, 56}, {104, 64}, {96, 64}}, {96, 56, 105, 65}},
        {MarkerShape::TriangleUp, {{100, 54}, {106, 64}, {94, 64}}, {94, 54, 107, 65}},
        {MarkerShape::TriangleDown, {{94, 56}, {106, 56}, {100, 66}}, {94, 56, 107, 67}},
        {MarkerShape::TriangleRight, {{96, 54}, {106, 60}, {96, 66}}, {96, 54, 107, 67}},
        {MarkerShape::TriangleLeft, {{104, 54}, {104, 66}, {94, 60}}, {94, 54, 105, 67}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.shape));
        const std::vector<ScreenPoint> corners = MarkerOutline(k.shape, c, 1);
        ASSERT_EQ(corners.size(), k.corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            EXPECT_EQ(corners[i].x, k.corners[i].x) << "corner " << i;
            EXPECT_EQ(corners[i].y, k.corners[i].y) << "corner " << i;
        }
        EXPECT_EQ(MarkerBounds(k.shape, c, 1), k.bounds);
        // The large screen doubles every offset from the centre.
        const std::vector<ScreenPoint> large = MarkerOutline(k.shape, c, 2);
        for (std::size_t i = 0; i < large.size(); ++i) {
            EXPECT_EQ(large[i].x - c.x, 2 * (corners[i].x - c.x));
            EXPECT_EQ(large[i].y - c.y, 2 * (corners[i].y - c.y));
        }
    }
    EXPECT_EQ(MarkerBounds(MarkerShape::Disc, c, 2), (ScreenRect{90, 50, 110, 70}));
}

TEST(SkyLabels, OneSchemeForEverySystem)
{
    const struct {
        SatelliteInfo satellite;
        const wchar_t* label;
    } cases[] = {
        {{7, 0, 0, 0, 0}, L"7"},
        {{32, 0, 0, 0, 0, GnssSystem::GPS, 32}, L"32"},
        {{5, 0, 0, 0, 0, GnssSystem::GPS, 9}, L"5"}, // GPS shows its PRN whatever the number
        {{67, 0, 0, 0, 0, GnssSystem::GLONASS, 3}, L"R3"},
        {{311, 0, 0, 0, 0, GnssSystem::Galileo, 11}, L"E11"},
        {{205, 0, 0, 0, 0, GnssSystem::BeiDou, 5}, L"C5"},
        {{194, 0, 0, 0, 0, GnssSystem::QZSS, 2}, L"J2"},
        {{133, 0, 0, 0, 0, GnssSystem::SBAS, 133}, L"S133"},
        {{133, 0, 0, 0, 0, GnssSystem::SBAS, 0}, L"S133"}, // no number of its own: the PRN
        {{4, 0, 0, 0, 0, GnssSystem::NavIC, 4}, L"I4"},
        {{2147483647, 0, 0, 0, 0}, L"2147483647"},
        {{9, 0, 0, 0, 0, GnssSystem::Galileo, 1000000000}, L"E1000000000"},
        {{0, 10, 10, 40, 1}, L"--"},
        {{-3, 0, 0, 0, 0, GnssSystem::GLONASS, 3}, L"--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SatelliteLabel(c.satellite), c.label) << "prn " << c.satellite.prn;
}

// A label cell of the small screen's label font, two characters wide.
constexpr ScreenSize TEXT{14, 13};
constexpr ScreenRect PLOT{40, 3, 200, 163};

SkyLabelRequest Disc(ScreenPoint centre, ScreenSize text = TEXT)
{
    return {centre, MarkerBounds(MarkerShape::Disc, centre, 1), text};
}

TEST(SkyLabels, CandidatesStartWithTheUsualPlace)
{
    for (int s : {1, 2}) {
        const ScreenPoint c{120, 80};
        const SkyLabelRequest r{c, MarkerBounds(MarkerShape::Diamond, c, s), {14 * s, 13 * s}};
        const std::vector<ScreenRect> candidates = SkyLabelCandidates(r, s);
        ASSERT_EQ(candidates.size(), 8u);
        EXPECT_EQ(candidates[0], (ScreenRect{c.x + 5 * s, c.y - 6 * s, c.x + 5 * s + 14 * s, c.y + 7 * s}));
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(candidates[i].Width(), 14 * s);
            EXPECT_EQ(candidates[i].Height(), 13 * s);
            // Every other side keeps clear of its own marker, whatever its shape.
            if (i > 0) {
                EXPECT_FALSE(Overlap(candidates[i], r.marker)) << "candidate " << i << " " << candidates[i];
            }
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(candidates[i], candidates[j]);
        }
        EXPECT_LT(candidates[1].right, c.x); // the second choice is the other side
    }
}

TEST(SkyLabels, PlacementKeepsThemReadable)
{
    const ScreenPoint a{100, 80};
    const struct {
        const char* what;
        std::vector<SkyLabelRequest> sky;
        std::vector<int> candidate; // which candidate each label takes
    } cases[] = {
        {"a lone satellite: the usual place", {Disc(a)}, {0}},
        {"nothing collides: every label at its usual place", {Disc(a), Disc({150, 80}), Disc({100, 120})}, {0, 0, 0}},
        // PRN 2 with PRN 7 just right of it: the label would lie under 7's marker.
        {"a label that would lie under another marker goes left", {Disc(a), Disc({a.x + 14, a.y})}, {1, 0}},
        // "68" with "3" just below and right of it: 3's marker is clear of 68's label, but
        // 3's own label would run into it ("6B").
        {"a label that would cover a placed label moves", {Disc(a), Disc({108, 92}, {7, 13})}, {0, 1}},
        // The middle one's left side would cover the first marker.
        {"left and right taken: above", {Disc({a.x - 14, a.y}), Disc(a), Disc({a.x + 14, a.y})}, {1, 2, 0}},
        {"a marker covering another: both labels clear of both markers", {Disc(a), Disc({a.x + 3, a.y + 2})}, {1, 0}},
        // "28" over the edge of 6's marker, drawn before it: it reads, as it always has.
        {"over a marker drawn before it: the usual place", {Disc({a.x + 14, a.y}), Disc(a)}, {0, 0}},
        {"at the plot's right edge: left", {Disc({PLOT.right - 10, 80})}, {1}},
        {"at the plot's top edge: below", {Disc({100, PLOT.top + 3})}, {3}},
        {"outside the plot: the usual place", {Disc({PLOT.right + 20, 80})}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ScreenRect> placed = PlaceSkyLabels(c.sky, PLOT, 1);
        ASSERT_EQ(placed.size(), c.sky.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const std::vector<ScreenRect> candidates = SkyLabelCandidates(c.sky[i], 1);
            EXPECT_EQ(placed[i], candidates[static_cast<std::size_t>(c.candidate[i])]) << "label " << i;
        }
    }
}

TEST(SkyLabels, ACrowdedSkyFallsBackToTheUsualPlace)
{
    // A marker ringed by others on every side: no place is free.
    const ScreenPoint c{120, 80};
    std::vector<SkyLabelRequest> sky{Disc(c)};
    for (int dy : {-16, 0, 16})
        for (int dx : {-20, 0, 20})
            if (dx != 0 || dy != 0)
                sky.push_back(Disc({c.x + dx, c.y + dy}));
    const std::vector<ScreenRect> placed = PlaceSkyLabels(sky, PLOT, 1);
    EXPECT_EQ(placed[0], SkyLabelCandidates(sky[0], 1).front());
}

TEST(SkyLabels, ACrowdedSkyTakesThePlaceWhereTheLabelStaysOnTop)
{
    // Ringed as above, but only the marker to its right comes after it: every other place lies
    // over an earlier marker, and the first of them (left) is taken.
    const ScreenPoint c{120, 80};
    std::vector<SkyLabelRequest> sky;
    for (int dy : {-16, 0, 16})
        for (int dx : {-20, 0, 20})
            if ((dx != 0 || dy != 0) && !(dx == 20 && dy == 0))
                sky.push_back(Disc({c.x + dx, c.y + dy}));
    sky.push_back(Disc(c));
    sky.push_back(Disc({c.x + 20, c.y}));
    const std::vector<ScreenRect> placed = PlaceSkyLabels(sky, PLOT, 1);
    EXPECT_EQ(placed[sky.size() - 2], SkyLabelCandidates(sky[sky.size() - 2], 1)[1]);
}

TEST(SkyLabels, PlacedLabelsNeverMeetWhereThereIsRoom)
{
    // A busy but roomy sky (a row of close satellites): no label meets another label or
    // another marker.
    std::vector<SkyLabelRequest> sky;
    for (int i = 0; i < 6; ++i)
        sky.push_back(Disc({60 + 16 * i, 80 + (i % 2) * 6}, {21, 13}));
    const std::vector<ScreenRect> placed = PlaceSkyLabels(sky, PLOT, 1);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (i == j)
                continue;
            EXPECT_FALSE(Overlap(placed[i], sky[j].marker)) << "label " << i << " on marker " << j;
            EXPECT_FALSE(Overlap(placed[i], placed[j])) << "labels " << i << " and " << j;
        }
}

SatelliteLayout SmallPanel()
{
    return ComputeSatelliteLayout({0, 0, 240, 320}, false, {{160, 160}, {208, 94}});
}

TEST(PanelLabels, WideLabelsTakeASecondRow)
{
    const SatelliteLayout l = SmallPanel();
    const struct {
        const char* what;
        std::vector<int> widths;
        std::vector<int> rows;
    } cases[] = {
        {"twelve PRNs of two digits: one row", std::vector<int>(12, 14), std::vector<int>(12, 0)},
        {"a wide label between narrow ones", {7, 27, 7, 14}, {0, 1, 0, 0}},
        {"wide labels side by side alternate", {21, 27, 21, 21, 14}, {0, 1, 0, 1, 0}},
        {"a wide label first: the next one lower", {27, 14, 14}, {0, 1, 0}},
        {"wider than the column, still clear of both neighbours", {7, 17, 7}, {0, 0, 0}},
        {"touching its neighbour: lowered", {14, 16, 14}, {0, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelLabelRows(l, c.widths), c.rows) << c.what;
}

TEST(PanelLabels, Rectangles)
{
    const SatelliteLayout l = SmallPanel();
    // A label that fits keeps the column's own rectangle: (30, 242)-(45, 255).
    EXPECT_EQ(PanelLabelRect(l, 0, 14, 0), l.ColumnLabel(0));
    EXPECT_EQ(PanelLabelRect(l, 0, 15, 0), l.ColumnLabel(0));
    // A wider one is centred on its column, as tall; the second row lies just below.
    EXPECT_EQ(PanelLabelRect(l, 0, 27, 0), (ScreenRect{24, 242, 51, 255}));
    EXPECT_EQ(PanelLabelRect(l, 0, 27, 1), (ScreenRect{24, 255, 51, 268}));
    EXPECT_EQ(PanelLabelRect(l, 3, 14, 1), (ScreenRect{75, 255, 90, 268}));
    // The second row stays inside the panel picture.
    EXPECT_LE(PanelLabelRect(l, 0, 27, 1).bottom, l.barTop - 4 * l.s);
}

} // namespace
