// Where the status line goes on each screen, for every window size the screens' layout fits,
// and how a text too long for it is shortened.
#include "ui/NeedleGeometry.h"
#include "ui/StatusLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

static std::ostream& operator<<(std::ostream& os, const ScreenRect& r)
{
    return os << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

namespace {

const DetailArtworkSizes SMALL_DETAIL_ART{{160, 160}, {88, 15}, {54, 15}, {67, 67}, {67, 67}, {67, 67}, {74, 15}};
const DetailArtworkSizes LARGE_DETAIL_ART{{320, 320}, {177, 28}, {107, 28}, {134, 134}, {134, 134}, {134, 134}, {147, 28}};
const SatelliteArtworkSizes SMALL_SKY_ART{{160, 160}, {208, 94}};
const SatelliteArtworkSizes LARGE_SKY_ART{{320, 320}, {416, 188}};

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

ScreenRect Around(ScreenPoint p, int reach)
{
    return {p.x - reach, p.y - reach, p.x + reach + 1, p.y + reach + 1};
}

// Every pixel a stroke may touch: its points' box, widened by the pen's reach.
ScreenRect StrokeBounds(const NeedleStroke& stroke, int s)
{
    ScreenRect r{stroke.points.front().x, stroke.points.front().y, stroke.points.front().x, stroke.points.front().y};
    for (const ScreenPoint& p : stroke.points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    const int reach = stroke.pen == NeedlePen::ThickGrey ? 2 : s;
    return {r.left - reach, r.top - reach, r.right + reach + 1, r.bottom + reach + 1};
}

// The distance from a point to the nearest pixel of a rectangle.
double Distance(ScreenPoint p, const ScreenRect& r)
{
    const double dx = std::max({r.left - p.x, 0, p.x - (r.right - 1)});
    const double dy = std::max({r.top - p.y, 0, p.y - (r.bottom - 1)});
    return std::hypot(dx, dy);
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The sizes the screens are laid out for: portrait, at least the artwork set's own screen
// (240x320 for the small set, 480x640 for the large one). A kiosk turned by 90, 180 or 270
// degrees shows the same portrait screen turned, so its layout is one of these.
bool LayoutFits(int width, int height)
{
    if (width > height)
        return false;
    return IsLargeScreenSize(width, height) ? width >= 480 && height >= 640 : width >= 240 && height >= 320;
}

// The window sizes to try: every small-set size, and the large set in steps with its edges.
std::vector<ScreenSize> FittingSizes()
{
    std::vector<ScreenSize> sizes;
    for (int w = 240; w <= 500; ++w)
        for (int h = std::max(w, 320); h <= 500; ++h)
            sizes.push_back({w, h});
    std::vector<int> widths, heights;
    for (int w = 480; w <= 4096; w += 37)
        widths.push_back(w);
    for (int h = 640; h <= 4096; h += 29)
        heights.push_back(h);
    for (int edge : {481, 482, 500, 501, 502, 639, 640, 641, 642, 1080, 1920, 4095, 4096})
        widths.push_back(edge), heights.push_back(edge);
    for (int w : widths)
        for (int h : heights)
            if (LayoutFits(w, h))
                sizes.push_back({w, h});
    return sizes;
}

TEST(StatusLineRect, DetailViewAtEveryFittingSizeIsClearOfHubsNeedlePlatesAndButtons)
{
    for (const ScreenSize size : FittingSizes()) {
        const ScreenRect window{0, 0, size.cx, size.cy};
        const bool large = IsLargeScreenSize(size.cx, size.cy);
        const int s = ArtworkScale(large);
        const DetailLayout d = ComputeDetailLayout(window, large, large ? LARGE_DETAIL_ART : SMALL_DETAIL_ART);
        const FrameLayout frame = ComputeFrameLayout(window, large);
        const ScreenRect line = DetailStatusLineRect(d, window);
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        ASSERT_EQ(line.Height(), StatusLineHeight(s)) << line;
        ASSERT_TRUE(Inside(line, frame.page)) << line << ": outside the page above the bar";
        ASSERT_GE(line.Width(), size.cx - 4 * s);
        for (const ScreenRect& button : {frame.viewButton, frame.detailButton, frame.exitButton})
            ASSERT_FALSE(Overlap(line, button));
        for (const ScreenRect& piece : {d.latitudePlate, d.headingPlate, d.longitudePlate, d.speedometer, d.altimeter,
                                        d.fixDial, d.speedPlate, d.altitudePlate, d.satellitesPlate})
            ASSERT_FALSE(Overlap(line, piece)) << line << " over " << piece;
        // The compass needle at rest, its hub the last stroke.
        for (const NeedleStroke& stroke : CompassStrokes(d.compassCentre, s, d.compassWidth, 0.0))
            ASSERT_FALSE(Overlap(line, StrokeBounds(stroke, s))) << line << " over the compass needle";
        for (const ScreenPoint hub : {d.speedometerCentre, d.altimeterCentre, d.satellitePivot})
            ASSERT_FALSE(Overlap(line, Around(hub, 6 * s))) << line << " over a hub";
    }
}

TEST(StatusLineRect, SatelliteViewAtEveryFittingSizeIsClearOfThePlotsMarkersPanelAndButtons)
{
    for (const ScreenSize size : FittingSizes()) {
        const ScreenRect window{0, 0, size.cx, size.cy};
        const bool large = IsLargeScreenSize(size.cx, size.cy);
        const int s = ArtworkScale(large);
        const SatelliteArtworkSizes art = large ? LARGE_SKY_ART : SMALL_SKY_ART;
        const SatelliteLayout l = ComputeSatelliteLayout(window, large, art);
        const FrameLayout frame = ComputeFrameLayout(window, large);
        const ScreenRect line = SatelliteStatusLineRect(l, window);
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        ASSERT_EQ(line.Height(), StatusLineHeight(s)) << line;
        ASSERT_TRUE(Inside(line, frame.page)) << line << ": outside the page above the bar";
        ASSERT_GE(line.Width(), size.cx - 4 * s);
        for (const ScreenRect& button : {frame.viewButton, frame.detailButton, frame.exitButton})
            ASSERT_FALSE(Overlap(line, button));
        ASSERT_FALSE(Overlap(line, RectAt(l.panel, art.panel))) << line << " over the signal panel";
        // The circle with a marker anywhere on it, the horizon included.
        const ScreenRect disc = SatelliteMarkerDisc(l, l.centre);
        const int markerReach = std::max(disc.Width(), disc.Height()) / 2;
        // A disc's rectangle ends before its far edge: its last pixels lie reach - 1 out.
        ASSERT_GE(Distance(l.centre, line), l.plotRadius + markerReach) << line << " over the sky plot";
        for (int azimuth = 0; azimuth < 360; azimuth += 5)
            ASSERT_FALSE(Overlap(line, SatelliteMarkerDisc(l, SatelliteMarkerCentre(l, 0, azimuth))))
                << line << " over a marker at azimuth " << azimuth;
    }
}

// The first sizes of each set, where the pieces nearly touch: the line's exact place.
TEST(StatusLineRect, AtTheSetsOwnSizes)
{
    const struct {
        const char* what;
        ScreenRect actual;
        ScreenRect expected;
    } cases[] = {
        {"detail 240x320: above the plates, over the dial's rim",
         DetailStatusLineRect(ComputeDetailLayout({0, 0, 240, 320}, false, SMALL_DETAIL_ART), {0, 0, 240, 320}),
         {2, 155, 238, 167}},
        {"detail 480x640",
         DetailStatusLineRect(ComputeDetailLayout({0, 0, 480, 640}, true, LARGE_DETAIL_ART), {0, 0, 480, 640}),
         {4, 310, 476, 334}},
        {"detail 240x400: centred between the dial and the plates",
         DetailStatusLineRect(ComputeDetailLayout({0, 0, 240, 400}, false, SMALL_DETAIL_ART), {0, 0, 240, 400}),
         {2, 219, 238, 231}},
        {"satellite 240x320: between the plot and the panel",
         SatelliteStatusLineRect(ComputeSatelliteLayout({0, 0, 240, 320}, false, SMALL_SKY_ART), {0, 0, 240, 320}),
         {2, 160, 238, 172}},
        {"satellite 480x640",
         SatelliteStatusLineRect(ComputeSatelliteLayout({0, 0, 480, 640}, true, LARGE_SKY_ART), {0, 0, 480, 640}),
         {4, 321, 476, 345}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A window too small for the layout (or turned to landscape) still gets the line inside the
// page, or none where not even the page can hold it.
TEST(StatusLineRect, AWindowTooSmallForTheLayoutKeepsTheLineInsideThePage)
{
    for (int w = 1; w <= 720; w += 7)
        for (int h = 1; h <= 720; h += 7) {
            if (LayoutFits(w, h))
                continue;
            const ScreenRect window{0, 0, w, h};
            const bool large = IsLargeScreenSize(w, h);
            const FrameLayout frame = ComputeFrameLayout(window, large);
            const ScreenRect lines[] = {
                DetailStatusLineRect(ComputeDetailLayout(window, large, large ? LARGE_DETAIL_ART : SMALL_DETAIL_ART),
                                     window),
                SatelliteStatusLineRect(ComputeSatelliteLayout(window, large, large ? LARGE_SKY_ART : SMALL_SKY_ART),
                                        window),
            };
            for (const ScreenRect& line : lines) {
                if (line.Width() <= 0 || line.Height() <= 0)
                    continue;
                ASSERT_TRUE(Inside(line, frame.page)) << w << "x" << h << ": " << line;
            }
        }
    // 240x320's page is 272 tall; a 40-pixel window has none for the line.
    const ScreenRect tiny{0, 0, 240, 40};
    EXPECT_EQ(SatelliteStatusLineRect(ComputeSatelliteLayout(tiny, false, SMALL_SKY_ART), tiny), ScreenRect{});
    EXPECT_EQ(DetailStatusLineRect(ComputeDetailLayout(tiny, false, SMALL_DETAIL_ART), tiny), ScreenRect{});
}

// ---- Shortening ----------------------------------------------------------------------

// Every character 5 pixels wide, the ellipsis 4.
int Measure(const std::wstring& text)
{
    int width = 0;
    for (wchar_t c : text)
        width += c == L'\u2026' ? 4 : 5;
    return width;
}

TEST(FitTextToWidth, KeepsWhatFitsAndShortensTheRestWithAnEllipsis)
{
    const struct {
        const wchar_t* text;
        int maxWidth;
        const wchar_t* expected;
    } cases[] = {
        {L"No fix", 30, L"No fix"},            // exactly as wide as allowed
        {L"No fix", 29, L"No fi\u2026"},       // 5 characters and the ellipsis: 29
        {L"No fix", 100, L"No fix"},
        {L"No data from", 44, L"No data\u2026"}, // "No data " would fit, its space is dropped
        {L"No data", 9, L"N\u2026"},           // one character and the ellipsis: 9
        {L"No data", 8, L"\u2026"},
        {L"No data", 3, L""},                   // not even the ellipsis
        {L"", 0, L""},
        {L"", 10, L""},
    };
    for (const auto& c : cases) {
        const std::wstring fitted = FitTextToWidth(c.text, c.maxWidth, Measure);
        EXPECT_EQ(fitted, c.expected) << "max " << c.maxWidth;
        EXPECT_LE(Measure(fitted), c.maxWidth);
    }
}

TEST(FitTextToWidth, ALongLineKeepsItsLongestFittingBeginning)
{
    const std::wstring text = L"No gpsd at a-very-long-host-name.in-a-long-domain.example.org:2947";
    for (int maxWidth = 4; maxWidth < Measure(text); maxWidth += 3) {
        const std::wstring fitted = FitTextToWidth(text, maxWidth, Measure);
        ASSERT_LE(Measure(fitted), maxWidth);
        ASSERT_EQ(fitted.back(), L'\u2026');
        const std::wstring kept = fitted.substr(0, fitted.size() - 1);
        ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << "not a beginning of the text";
        // One more character would not have fitted (unless it was a space, which is dropped).
        const std::size_t next = text.find_first_not_of(L' ', kept.size());
        ASSERT_GT(Measure(text.substr(0, next + 1) + L"\u2026"), maxWidth) << "max " << maxWidth;
    }
}

} // namespace
