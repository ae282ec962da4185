#pragma once
// Draws the Detail View's needles with the frame's tools.
#include "platform/gdi/CDC.h"
#include "ui/NeedleGeometry.h"

struct NeedleTools {
    CPen* whitePen = nullptr;
    CPen* wideWhitePen = nullptr;
    CPen* thickGreyPen = nullptr;
    CPen* darkPen = nullptr;
    CBrush* orangeBrush = nullptr;
    CBrush* greyBrush = nullptr;
    CBrush* darkBrush = nullptr;
    CBrush* whiteBrush = nullptr;
};

// Each selects the pens and brushes its strokes name and leaves the last ones selected.
void DrawNeedleStrokes(CDC& dc, const NeedleTools& tools, const std::vector<NeedleStroke>& strokes);
// A rectangle every pixel the strokes draw lies in, the widest pen's reach included; empty for
// no strokes.
ScreenRect NeedleStrokesBounds(const std::vector<NeedleStroke>& strokes);
void DrawSpeedometerNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int length, double speed);
void DrawAltimeterNeedles(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int length, double altitude);
void DrawSatelliteNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint pivot, int length, int satellitesUsed);
void DrawCompassNeedle(CDC& dc, const NeedleTools& tools, int s, ScreenPoint centre, int dialWidth, double heading);
