#pragma once
// The sky plot's pieces for a sky of any size and system, as pure functions: each system's
// marker shape, the labels' texts and where each label goes so that it stays readable, and
// the signal panel's label rows.
#include "core/SatelliteInfo.h"
#include "ui/ScreenGeometry.h"
#include "ui/ScreenLayouts.h"

#include <string>
#include <vector>

// One shape per system, told apart at 240x320: GPS keeps the disc; GLONASS a diamond, SBAS a
// square, Galileo a triangle pointing up, BeiDou one pointing down, QZSS one pointing right,
// NavIC one pointing left.
enum class MarkerShape { Disc, Diamond, Square, TriangleUp, TriangleDown, TriangleRight, TriangleLeft };
MarkerShape MarkerShapeOf(GnssSystem system);

// The corners of a polygon shape around `centre` at scale `s`, in drawing order (filled, then
// outlined through every corner); none for the disc, which is the ellipse in its bounds.
std::vector<ScreenPoint> MarkerOutline(MarkerShape shape, ScreenPoint centre, int s);
// Every pixel the marker may cover (right and bottom exclusive). The disc's is the one the
// satellite disc has always had.
ScreenRect MarkerBounds(MarkerShape shape, ScreenPoint centre, int s);

// A satellite's label, on the sky plot and in the panel: the plain PRN for GPS; the system's
// letter and the number within the system for the others (R3, E11, C5, J2, S133, I4); "--"
// for an empty slot.
std::wstring SatelliteLabel(const SatelliteInfo& satellite);

// One sky-plot label to place: its marker's centre and bounds and the text's cell size.
struct SkyLabelRequest {
    ScreenPoint centre;
    ScreenRect marker;
    ScreenSize text;
};

// The places a label may take around its marker, the first one the usual: right of the marker
// (the text cell's top-left at X + 5 x s, Y - 6 x s), then left, above, below and the four
// corners. Each is the text cell's rectangle.
std::vector<ScreenRect> SkyLabelCandidates(const SkyLabelRequest& request, int s);

// Places the labels of markers drawn in this order, each marker followed by its label, so that
// no label lies under a marker drawn after it or over a label drawn before it, nor leaves
// `plot`. A label keeps the usual place where that holds (over a marker drawn before it, as
// the plot has always drawn it); otherwise it takes the first other place clear of every other
// marker and label, else the first where the rule holds, else the usual place (a sky too
// crowded to leave it room anywhere).
std::vector<ScreenRect> PlaceSkyLabels(const std::vector<SkyLabelRequest>& requests, const ScreenRect& plot, int s);

// The panel's labels sit on the row under the columns; one wider than its column that would
// touch its left neighbour's goes on a second row just below, so neighbours never run into
// each other. `textWidths` holds one width per column; returns 0 or 1 per column.
std::vector<int> PanelLabelRows(const SatelliteLayout& layout, const std::vector<int>& textWidths);
// Where column `slot`'s label is drawn (centred, top-aligned) for a text `textWidth` wide on
// `row`: the column's own label rectangle for one that fits on the first row, otherwise one
// as wide as the text, centred on the column.
ScreenRect PanelLabelRect(const SatelliteLayout& layout, int slot, int textWidth, int row);
