/*
 * Draws lists of needle strokes on a GDI context. Each gauge function gets its strokes from the
 * geometry code and passes them to DrawNeedleStrokes, which looks up the caller's pens and brushes
 * and draws in list order, so later strokes cover earlier ones. NeedleStrokesBounds takes the same
 * kind of list and gives the area it can touch, without drawing.
 */
#include "ui/NeedleDrawing.h"

#include <algorithm>
#include <climits>

namespace {

CPen* PenOf(const NeedleTools& tools, NeedlePen pen)
{
    switch (pen) {
    case NeedlePen::White:
        return tools.whitePen;
    case NeedlePen::WideWhite:
        return tools.wideWhitePen;
    case NeedlePen::ThickGrey:
        return tools.thickGreyPen;
    case NeedlePen::Dark:
        return tools.darkPen;
    }
    return nullptr;
}

CBrush* BrushOf(const NeedleTools& tools, NeedleBrush brush)
{
    switch (brush) {
    case NeedleBrush::None:
        return nullptr;
    case NeedleBrush::Orange:
        return tools.orangeBrush;
    case NeedleBrush::Grey:
        return tools.greyBrush;
    case NeedleBrush::Dark:
        return tools.darkBrush;
    case NeedleBrush::White:
        return tools.whiteBrush;
    }
    return nullptr;
}

} // namespace

void DrawNeedleStrokes(CDC& dc, const NeedleTools& tools, const std::vector<NeedleStroke>& strokes)
{
    std::vector<POINT> vertices;
    for (const NeedleStroke& stroke : strokes) {
        // A null tool is not selected, so the stroke is drawn with whatever pen the context
        // already holds.
        if (CPen* pen = PenOf(tools, stroke.pen))
            dc.SelectObject(pen);
        if (stroke.brush == NeedleBrush::None) {
            // A line needs exactly two points; a brushless stroke with any other count draws
            // nothing.
            if (stroke.points.size() == 2) {
                dc.MoveToEx(stroke.points[0].x, stroke.points[0].y);
                dc.LineTo(stroke.points[1].x, stroke.points[1].y);
            }
            continue;
        }
        if (CBrush* brush = BrushOf(tools, stroke.brush))
            dc.SelectObject(brush);
        // One vector serves all the strokes, and clearing it keeps its capacity.
        vertices.clear();
        for (const ScreenPoint& p : stroke.points)
            vertices.push_back({p.x, p.y});
        // Polygon joins the last vertex to the first by itself, so a repeated closing point is
        // harmless.
        dc.Polygon(vertices.data(), static_cast<int>(vertices.size()));
    }
}

ScreenRect NeedleStrokesBounds(const std::vector<NeedleStroke>& strokes)
{
    // The widest needle pen is 3 pixels: its round ends and joins reach 2 past a point.
    constexpr int REACH = 3;
    // The limits start inside out, so the first point replaces all four; if there were no points,
    // left stays greater than right.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const NeedleStroke& stroke : strokes)
        for (const ScreenPoint& p : stroke.points) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    if (left > right)
        return {};
    // Adds in long long and clamps, so a coordinate near the int limits cannot overflow.
    auto widen = [](int v, int by) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(v) + by, INT_MIN, INT_MAX));
    };
    // The right and bottom edges are exclusive, hence the extra 1: a lone point at x = 10 gives 7
    // to 14, which covers pixels 7 to 13.
    return {widen(left, -REACH), widen(top, -REACH), widen(right, REACH + 1), widen(bottom, REACH + 1)};
}

void DrawSpeedometerNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int length, double speed)
{
    DrawNeedleStrokes(dc, tools, SpeedometerStrokes(centre, s, length, speed));
}

void DrawAltimeterNeedles(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int length, double altitude)
{
    DrawNeedleStrokes(dc, tools, AltimeterStrokes(centre, s, length, altitude));
}

void DrawSatelliteNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint pivot, int length, int satellitesUsed)
{
    DrawNeedleStrokes(dc, tools, SatelliteNeedleStrokes(pivot, s, length, satellitesUsed));
}

void DrawCompassNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int dialWidth, double heading)
{
    DrawNeedleStrokes(dc, tools, CompassStrokes(centre, s, dialWidth, heading));
}
