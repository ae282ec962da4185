#pragma once
// The three screens drawn into the off-screen buffer, as functions of what they show. The
// dialog's Draw... operations run the frame step (full screen, buttons, fills) first and then
// these. The Detail View and the Satellite view leave the buffer's state (selections, colours,
// background mode) as they found it, on every path; each deletes every tool it made.
#include "core/SatelliteInfo.h"
#include "platform/gdi/CDC.h"
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"
#include "ui/ScreenArtwork.h"
#include "ui/ScreenBase.h"
#include "ui/ScreenGeometry.h"
#include "ui/ScreenLayouts.h"

#include <vector>

// `window` is the window rectangle with its top taken as 0. Without a live fix the plates
// show dashes and the needles rest at their zero stops; the status line, when not empty, is
// drawn over the rest.
void RenderDetailView(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                      DisplayUnits units, ScreenArtwork& artwork);

// Places every satellite of `satellites` on the sky plot; the signal panel shows PanelSlots.
// Of the readings only the status line is drawn (over everything, when it is not empty).
void RenderSatelliteView(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                         const std::vector<SatelliteInfo>& satellites, ScreenArtwork& artwork);

// The whole screen, the frame's fills included, with what does not move taken from `base`
// (drawn into it first when it does not hold this screen yet): the same pixels in the
// window's area as the fills followed by the Render... function of the screen.
void DrawDetailScreen(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                      DisplayUnits units, ScreenArtwork& artwork, ScreenBase& base);
void DrawSatelliteScreen(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                         const std::vector<SatelliteInfo>& satellites, ScreenArtwork& artwork, ScreenBase& base);

// Draws the logo, the information panel and the check box's label; returns where the check
// box goes. The label uses the buffer's current font; background mode and text colour stay set.
HomeLayout RenderHomeView(CDC& buffer, const ScreenRect& window, bool largeScreen, ScreenArtwork& artwork);
