/*
 * Computes where each screen's pieces go, from the window, the artwork scale and the picture
 * sizes, without drawing anything. Fixed distances are multiplied by the scale `s`, and most
 * vertical positions are counted up from the top of the button bar. The satellite functions share
 * one SatelliteLayout: ComputeSatelliteLayout fills it first, and the marker, label and level
 * functions then turn a satellite's values into pixels with it. PanelOrder and PanelSlots decide
 * which satellites get a panel column.
 */
#include "ui/ScreenLayouts.h"

#include <algorithm>
#include <cmath>

namespace {

// Drops the fraction towards zero, so -3.7 gives -3. Values that are not finite or exceed 2.0e9 in
// size give 0, because converting a double outside int's range is undefined.
int TruncateToInt(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
        return 0;
    return static_cast<int>(value);
}

// The plate's text rectangle starts s pixels below the plate's top.
ScreenRect TextRectOf(const ScreenRect& plate, int s)
{
    return {plate.left, plate.top + s, plate.right, plate.bottom + s};
}

ScreenPoint CentreOf(const ScreenRect& dial)
{
    return {dial.left + dial.Width() / 2, dial.top + dial.Height() / 2};
}

} // namespace

// Positions the bar buttons as squares of side `a`, counted from the right edge with one square
// left free there.
FrameLayout ComputeFrameLayout(const ScreenRect& window, bool largeScreen)
{
    FrameLayout f;
    f.s = ArtworkScale(largeScreen);
    const int a = ButtonBarHeight(f.s);
    f.barHeight = a;
    const int width = window.right - window.left;
    f.whole = {0, 0, width, window.bottom};
    f.page = {0, 0, width, window.bottom - a};
    const int y = window.bottom - a;
    f.exitButton = {window.right - 2 * a, y, window.right - a, y + a};
    f.detailButton = {window.right - 3 * a, y, window.right - 2 * a, y + a};
    f.viewButton = {window.right - 4 * a, y, window.right - 3 * a, y + a};
    return f;
}

DetailLayout ComputeDetailLayout(const ScreenRect& window, bool largeScreen, const DetailArtworkSizes& art)
{
    DetailLayout d;
    const int s = ArtworkScale(largeScreen);
    const int width = window.right - window.left;
    d.s = s;
    d.pageBottom = window.bottom - ButtonBarHeight(s);
    d.rowY = d.pageBottom - 105 * s;
    d.midX = width / 2;
    d.fontHeight = 10 * s;
    d.background = {0, 0, width, d.pageBottom};

    // Centred across the window and in the space above the plate row: rowY 300 and a height of 200
    // give top 50. A picture taller than that space starts at 0 instead of above the window.
    d.compass = RectAt({window.left + (width - art.compass.cx) / 2, std::max(0, (d.rowY - art.compass.cy) / 2)},
                       art.compass);
    d.compassWidth = art.compass.cx;
    // The dial is square; its width places the needle's centre.
    d.compassCentre = {d.midX, d.compass.top + art.compass.cx / 2};

    d.latitudePlate = RectAt({2 * s, d.rowY}, art.positionPlate);
    d.headingPlate = RectAt({d.midX - art.headingPlate.cx / 2, d.rowY}, art.headingPlate);
    d.longitudePlate = RectAt({window.right - 2 * s - art.positionPlate.cx, d.rowY}, art.positionPlate);

    d.speedometer = RectAt({8 * s, d.rowY + 2 * s + art.positionPlate.cy}, art.speedometer);
    d.altimeter = RectAt({d.midX - art.altimeter.cx / 2, d.rowY + 2 * s + art.headingPlate.cy}, art.altimeter);
    d.fixDial = RectAt({window.right - 8 * s - art.fixDial.cx, d.rowY + 2 * s + art.positionPlate.cy}, art.fixDial);

    // Each value plate sits 2 * s below its dial: the dial starts 2 * s under the upper plate, and
    // the offset here is 4 * s from that plate.
    d.speedPlate = RectAt({5 * s, d.rowY + art.positionPlate.cy + art.speedometer.cy + 4 * s}, art.valuePlate);
    d.altitudePlate =
        RectAt({d.midX - art.valuePlate.cx / 2, d.rowY + art.headingPlate.cy + art.altimeter.cy + 4 * s}, art.valuePlate);
    d.satellitesPlate = RectAt(
        {window.right - art.valuePlate.cx - 5 * s, d.rowY + art.positionPlate.cy + art.fixDial.cy + 4 * s}, art.valuePlate);

    d.latitudeText = TextRectOf(d.latitudePlate, s);
    d.headingText = TextRectOf(d.headingPlate, s);
    d.longitudeText = TextRectOf(d.longitudePlate, s);
    d.speedText = TextRectOf(d.speedPlate, s);
    d.altitudeText = TextRectOf(d.altitudePlate, s);
    d.satellitesText = TextRectOf(d.satellitesPlate, s);

    d.speedometerCentre = CentreOf(d.speedometer);
    d.altimeterCentre = CentreOf(d.altimeter);
    d.satellitePivot = CentreOf(d.fixDial);
    // The pivot lies 5 * s below the middle of the dial, unlike the other two dials, whose centres
    // are used as they are.
    d.satellitePivot.y += 5 * s;
    // Stops one font height short of the dial's edge: a speedometer 100 wide at scale 1 gives 50 -
    // 10 = 40.
    d.needleLength = art.speedometer.cx / 2 - d.fontHeight;
    return d;
}

// The label box is 13 * s high and as wide as its column. `slot` is not checked and must lie from
// 0 to SATELLITE_SLOTS - 1.
ScreenRect SatelliteLayout::ColumnLabel(int slot) const
{
    const int left = columnLeft[slot];
    return {left, barTop - 30 * s, left + columnWidth, barTop - 17 * s};
}

SatelliteLayout ComputeSatelliteLayout(const ScreenRect& window, bool largeScreen, const SatelliteArtworkSizes& art)
{
    SatelliteLayout l;
    const int s = ArtworkScale(largeScreen);
    const int width = window.right - window.left;
    l.s = s;
    l.barTop = window.bottom - ButtonBarHeight(s);
    l.background = {0, 0, width, l.barTop};
    l.dial = RectAt({window.left + (width - art.dial.cx) / 2, std::max(0, (l.barTop - 105 * s - art.dial.cy) / 2)},
                    art.dial);
    l.centre = {l.dial.left + art.dial.cx / 2, l.dial.top + art.dial.cy / 2};
    // Halving and doubling in integers makes the radius even: a dial 190 wide at scale 1 gives 95
    // - 8 = 87, then 43, then 86.
    l.plotRadius = 2 * ((art.dial.cx / 2 - 8 * s) / 2);
    l.panel = {window.left + (width - art.panel.cx) / 2, l.barTop - 5 * s - art.panel.cy};
    l.baseline = l.barTop - 32 * s;
    l.levelHeight = art.panel.cy - 43 * s;
    l.columnWidth = 15 * s;
    for (int i = 0; i < SATELLITE_SLOTS; ++i)
        l.columnLeft[i] = (width - art.panel.cx) / 2 + 14 * s + 15 * s * i;
    return l;
}

// Elevation 90 lands on the centre and 0 on the rim. With radius 86, elevation 30 and azimuth 90,
// 28.67 truncates to 28, the distance is 58, and the marker lies 58 pixels right of the centre.
ScreenPoint SatelliteMarkerCentre(const SatelliteLayout& layout, int elevation, int azimuth)
{
    const double r = static_cast<double>(layout.plotRadius);
    const double distance = r - TruncateToInt((elevation * 0.011111111111111112) * r);
    // Turns a clockwise azimuth into an angle for sin and cos with y pointing down: azimuth 0
    // becomes 180, whose cosine of -1 puts the marker straight above the centre.
    double angle = 180.0 - azimuth;
    if (angle < 0.0)
        angle += 360.0;
    const double t = angle * 0.017453292519943295;
    return {layout.centre.x + TruncateToInt(distance * std::sin(t)), layout.centre.y + TruncateToInt(distance * std::cos(t))};
}

ScreenRect SatelliteMarkerDisc(const SatelliteLayout& layout, ScreenPoint c)
{
    const int r = 5 * layout.s;
    return {c.x - r, c.y - r, c.x + r, c.y + r};
}

ScreenRect SatelliteMarkerLabel(const SatelliteLayout& layout, ScreenPoint c)
{
    const int s = layout.s;
    return {c.x + 5 * s, c.y - 6 * s, c.x + 45 * s, c.y + 34 * s};
}

// Scales the level to the panel's height, fraction dropped: snr 50 with a level height of 60 is
// 30.3, so the mark rises 30 pixels.
int SatelliteLevelRise(const SatelliteLayout& layout, int snr)
{
    return TruncateToInt((snr * 0.010101010101010102) * layout.levelHeight);
}

// A list that fits keeps its order, so columns do not swap as levels vary. A longer one puts
// satellites in the fix first, then stronger signals; the stable sort leaves ties in list order.
std::vector<SatelliteInfo> PanelOrder(std::vector<SatelliteInfo> satellites)
{
    if (satellites.size() <= SATELLITE_SLOTS)
        return satellites;
    std::stable_sort(satellites.begin(), satellites.end(), [](const SatelliteInfo& a, const SatelliteInfo& b) {
        if ((a.used != 0) != (b.used != 0))
            return a.used != 0;
        return a.snr > b.snr;
    });
    return satellites;
}

std::vector<SatelliteInfo> PanelSlots(const std::vector<SatelliteInfo>& satellites)
{
    std::vector<SatelliteInfo> slots = PanelOrder(satellites);
    // Cuts off what sorted last or pads with default entries, so callers can rely on the length.
    slots.resize(SATELLITE_SLOTS);
    return slots;
}

HomeLayout ComputeHomeLayout(const ScreenRect& window, bool largeScreen, ScreenSize logoSize)
{
    HomeLayout h;
    const int s = ArtworkScale(largeScreen);
    h.s = s;
    h.barTop = window.bottom - ButtonBarHeight(s);
    // The box is 15 * s square, and the label below starts 2 * s to the right of it.
    h.checkBox = {10 * s, h.barTop - 30 * s, 10 * s + 15 * s, h.barTop - 30 * s + 15 * s};
    h.logo = {window.left + (window.right - window.left - logoSize.cx) / 2, 5 * s};
    h.panel = {0, logoSize.cy + 10 * s};
    h.label = {27 * s, h.barTop - 30 * s, 150 * s, h.barTop};
    return h;
}
