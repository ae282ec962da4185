/*
 * Computes where the gauge needles go, without touching a drawing context. Each Strokes function
 * turns its reading into one or more angles, turns those into screen points through NeedlePoint,
 * and returns the lines and polygons in the order they must be drawn. Angles may be negative or
 * exceed a full turn, since they end in a sine and cosine. Lengths scale with s, so the same code
 * serves both artwork sizes.
 */
#include "ui/NeedleGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

// trunc toward zero; a product that is not a number (a NaN reading) counts as 0 so the
// conversion stays defined.
int TruncateToInt(double value)
{
    // The 2.0e9 limit lies just under the int maximum of 2147483647, beyond which the cast would
    // be undefined.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
        return 0;
    return static_cast<int>(value);
}

NeedleStroke Line(NeedlePen pen, ScreenPoint from, ScreenPoint to)
{
    return {pen, NeedleBrush::None, {from, to}};
}

NeedleStroke Disc(NeedlePen pen, NeedleBrush brush, ScreenPoint centre, int radius)
{
    const auto vertices = DiscPolygon(centre, radius);
    return {pen, brush, std::vector<ScreenPoint>(vertices.begin(), vertices.end())};
}

} // namespace

ScreenPoint NeedlePoint(ScreenPoint centre, int length, double angle)
{
    // Turns -90 into 270, the same direction.
    if (angle < 0.0)
        angle = 360.0 - std::fabs(angle);
    const double radians = angle * DEGREES_TO_RADIANS;
    const double d = static_cast<double>(length);
    // For length 10, angle 90 gives (cx + 10, cy) and angle 180 gives (cx, cy - 10), as y grows
    // downward.
    return {centre.x + TruncateToInt(std::sin(radians) * d), centre.y + TruncateToInt(std::cos(radians) * d)};
}

std::array<ScreenPoint, 360> DiscPolygon(ScreenPoint centre, int radius)
{
    // The sines and cosines of the whole degrees, worked out once for every disc.
    struct UnitCircle {
        std::array<double, 360> sine{}, cosine{};
        UnitCircle()
        {
            for (int i = 0; i < 360; ++i) {
                const double radians = i * DEGREES_TO_RADIANS;
                sine[static_cast<std::size_t>(i)] = std::sin(radians);
                cosine[static_cast<std::size_t>(i)] = std::cos(radians);
            }
        }
    };
    // Built on the first call and then shared; the language makes that initialisation thread-safe.
    static const UnitCircle circle;
    std::array<ScreenPoint, 360> vertices;
    const double rho = static_cast<double>(radius);
    for (std::size_t i = 0; i < 360; ++i)
        vertices[i] = {centre.x + TruncateToInt(circle.sine[i] * rho), centre.y + TruncateToInt(circle.cosine[i] * rho)};
    return vertices;
}

double SpeedometerAngle(double speed)
{
    // Both branches give -145.6 at 80, so the needle does not jump there. Speed 100 gives -145.6 -
    // 18.2 = -163.8, and -180.6 after the offset, just past straight up.
    const double g = speed > 80.0 ? -145.6 - (speed - 80.0) * 0.91 : -1.82 * speed;
    return g - 16.8;
}

AltimeterNeedleAngles AltimeterAngles(double altitude)
{
    // For 12345, k is 12.345, rem 345, h 3.45 and t 45, so the angles are -264.42, 55.8 and 18.
    // Truncation goes toward zero, so below zero the remainders stay negative and the needles turn
    // the other way.
    const double k = altitude * 0.001;
    const double rem = altitude - 1000.0 * std::trunc(k);
    const double h = rem * 0.01;
    const double t = rem - 100.0 * std::trunc(h);
    return {180.0 - 36.0 * k, 180.0 - 36.0 * h, 180.0 - 3.6 * t};
}

double SatelliteNeedleAngle(int satellitesUsed)
{
    // Today's receivers use more than the scale's twelve: the needle stops at its end.
    satellitesUsed = std::clamp(satellitesUsed, 0, SATELLITE_NEEDLE_SCALE);
    // Runs from -59.5 at 0 satellites to 47.3 at 12.
    return 180.0 - (239.5 - 8.9 * satellitesUsed);
}

double CompassNeedleAngle(double heading)
{
    return 180.0 - heading;
}

std::vector<NeedleStroke> SpeedometerStrokes(ScreenPoint c, int s, int r, double speed)
{
    const double phi = SpeedometerAngle(speed);
    // The second line is a short tail, 7 * s long, on the far side of the centre.
    return {Line(NeedlePen::White, c, NeedlePoint(c, r, phi)),
            Line(NeedlePen::White, c, NeedlePoint(c, 7 * s, phi - 180.0))};
}

std::vector<NeedleStroke> AltimeterStrokes(ScreenPoint c, int s, int r, double altitude)
{
    const AltimeterNeedleAngles a = AltimeterAngles(altitude);
    // The longest needle ends here, and the bar below is built around this point. With r = 60 and
    // s = 1 the white needles are 57, 58 and 61 long, the grey parts reach 20 forward and 15 back,
    // and the disc sits 31 out with radius 3.
    const ScreenPoint tip = NeedlePoint(c, r + s, a.hundreds);
    std::vector<NeedleStroke> strokes;
    strokes.reserve(11);
    strokes.push_back(Line(NeedlePen::White, c, NeedlePoint(c, r - 3 * s, a.tenThousands)));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 3, a.tenThousands)));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 4, a.tenThousands - 180.0)));
    strokes.push_back(Disc(NeedlePen::White, NeedleBrush::Dark,
                           NeedlePoint(c, r / 2 + (3 * s) / 2, a.tenThousands), 3 * s));
    strokes.push_back(Line(NeedlePen::White, c, NeedlePoint(c, r - 2 * s, a.thousands)));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 3, a.thousands)));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 4, a.thousands - 180.0)));
    strokes.push_back(Line(NeedlePen::White, c, tip));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 3, a.hundreds)));
    strokes.push_back(Line(NeedlePen::ThickGrey, c, NeedlePoint(c, r / 4, a.hundreds - 180.0)));
    // The two side points lie on opposite sides of the tip on one straight line, so this polygon
    // is flat and shows as a crossbar 2 * s to each side.
    strokes.push_back({NeedlePen::White, NeedleBrush::White,
                       {tip, NeedlePoint(tip, 2 * s, a.hundreds + 90.0), NeedlePoint(tip, 2 * s, a.hundreds - 90.0), tip}});
    return strokes;
}

std::vector<NeedleStroke> SatelliteNeedleStrokes(ScreenPoint p, int s, int r, int satellitesUsed)
{
    // At the larger scale a one-step wider pen is asked for; the needle's length scales through r
    // and s.
    const NeedlePen pen = s > 1 ? NeedlePen::WideWhite : NeedlePen::White;
    return {Line(pen, p, NeedlePoint(p, r - 5 * s, SatelliteNeedleAngle(satellitesUsed)))};
}

std::vector<NeedleStroke> CompassStrokes(ScreenPoint c, int s, int compassDialWidth, double heading)
{
    const double phi = CompassNeedleAngle(heading);
    // A dial 200 wide at s = 1 gives 100 - 24 = 76.
    const int length = compassDialWidth / 2 - 24 * s;
    const ScreenPoint tip = NeedlePoint(c, length, phi);
    const ScreenPoint side1 = NeedlePoint(c, 8 * s, phi + 90.0);
    const ScreenPoint side2 = NeedlePoint(c, 8 * s, phi - 90.0);
    const ScreenPoint tail = NeedlePoint(c, length, phi - 180.0);
    // The two triangles share the base from side1 to side2 through the centre: orange points along
    // the heading, grey the opposite way. The disc comes last and, at 9 * s against the base's 8 *
    // s, covers the seam.
    return {{NeedlePen::Dark, NeedleBrush::Orange, {tip, side1, side2, tip}},
            {NeedlePen::Dark, NeedleBrush::Grey, {tail, side1, side2, tail}},
            Disc(NeedlePen::ThickGrey, NeedleBrush::Dark, c, 9 * s)};
}
