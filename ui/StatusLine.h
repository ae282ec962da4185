#pragma once
// The one line both screens show while the source gives no live fix ("No gpsd at
// localhost:2947", "No fix: 9 satellites seen"): where it goes on each screen and how a text
// too long for it is shortened. Pure layout and text; the drawing is DrawStatusLine's.
#include "ui/ScreenLayouts.h"

#include <functional>
#include <string>

// The line's text is as tall as the plates' (10 x s), its band a pixel (x s) more above and
// below.
inline int StatusLineFontHeight(int s) { return 10 * s; }
inline int StatusLineHeight(int s) { return 12 * s; }

// Where the line may draw, as wide as the plates' row (2 x s in from each side) and
// StatusLineHeight tall, always inside the page above the button bar; empty when the page is
// too small to hold it. On a window the screen's layout fits (its artwork set's own size or
// larger) it lies clear of the needles' hubs, the compass needle at rest, the plates, the
// sky plot's circle with every marker on it and the signal panel:
// - Detail View: centred between the compass dial and the first row of plates, or, where
//   they nearly touch (240x320, 480x640), just above the plates over the dial's rim;
// - Satellite view: centred between the sky plot's circle and the signal panel.
// On a window too small for the layout it takes the top of the page.
ScreenRect DetailStatusLineRect(const DetailLayout& layout, const ScreenRect& window);
ScreenRect SatelliteStatusLineRect(const SatelliteLayout& layout, const ScreenRect& window);

// `text` as it is when `measure` gives it at most `maxWidth`; else its longest beginning that
// fits with an ellipsis after it (trailing spaces dropped), or nothing when not even the
// ellipsis fits. `measure` returns a text's width in pixels and grows with its length.
std::wstring FitTextToWidth(const std::wstring& text, int maxWidth,
                            const std::function<int(const std::wstring&)>& measure);
