#pragma once
// Gauge needles of the Detail View as pure geometry: readings to directions, directions to
// points, and the strokes each gauge draws, in drawing order.
//
// A direction angle is in degrees on the screen with y growing downward: 0 points straight
// down, 90 right, 180 up, 270 left; a growing angle turns counter-clockwise.
#include "ui/ScreenGeometry.h"

#include <array>
#include <vector>

// (cx + trunc(sin(phi) d), cy + trunc(cos(phi) d)).
ScreenPoint NeedlePoint(ScreenPoint centre, int length, double angle);

// 360 vertices, one per whole degree, drawn as one filled and outlined polygon.
std::array<ScreenPoint, 360> DiscPolygon(ScreenPoint centre, int radius);

// Knee at 80: 1.82 degrees per unit below, 0.91 above; 0 sits 16.8 degrees left of down.
double SpeedometerAngle(double speed);

struct AltimeterNeedleAngles {
    double tenThousands = 0.0; // turns once per 10000 units; the short needle with the disc
    double thousands = 0.0;    // turns once per 1000 units
    double hundreds = 0.0;     // turns once per 100 units; the long needle with the tip bar
};
AltimeterNeedleAngles AltimeterAngles(double altitude);

// 0 satellites 59.5 degrees left of down, 8.9 degrees counter-clockwise per satellite; a
// count beyond the scale's 12 (or below 0) rests at that end.
inline constexpr int SATELLITE_NEEDLE_SCALE = 12;
double SatelliteNeedleAngle(int satellitesUsed);

// Heading 0 points up to the dial's N, 90 right.
double CompassNeedleAngle(double heading);

// The drawing tools a stroke asks for; the renderer owns the real pens and brushes.
enum class NeedlePen { White, WideWhite, ThickGrey, Dark };
enum class NeedleBrush { None, Orange, Grey, Dark, White };

struct NeedleStroke {
    NeedlePen pen = NeedlePen::White;
    NeedleBrush brush = NeedleBrush::None; // None: a line, otherwise a filled polygon
    std::vector<ScreenPoint> points;        // a line has two points, a polygon its vertices
};

// s is the artwork scale (1 or 2), baseLength the gauge's R, or the compass dial width.
std::vector<NeedleStroke> SpeedometerStrokes(ScreenPoint centre, int s, int baseLength, double speed);
std::vector<NeedleStroke> AltimeterStrokes(ScreenPoint centre, int s, int baseLength, double altitude);
std::vector<NeedleStroke> SatelliteNeedleStrokes(ScreenPoint pivot, int s, int baseLength, int satellitesUsed);
std::vector<NeedleStroke> CompassStrokes(ScreenPoint centre, int s, int compassDialWidth, double heading);
