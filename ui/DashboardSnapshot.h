#pragma once
// One screen of the dashboard as its window shows it after a tick, drawn without a window:
// the frame's fills, the screen's renderer over the program's pictures, and the bar buttons
// on top in the states the dialog gives them on that screen (the current screen's button
// disabled, none focused or pressed). For review images and tools.
#include "core/SatelliteInfo.h"
#include "platform/gdi/GdiObjects.h"
#include "ui/DashboardReadings.h"
#include "ui/CMyButton.h"
#include "ui/DisplayUnits.h"
#include "ui/ScreenBase.h"

#include <vector>

enum class DashboardScreen { Satellite, Detail, Home };

// Replaces `frame` with a width x height colour bitmap of the screen; false when the
// bitmap cannot be made (a size that is not positive). The large artwork set is used when a
// side is longer than 500 pixels, as the dialog decides.
bool ComposeDashboardScreen(DashboardScreen screen, int width, int height, const DashboardReadings& readings,
                            std::vector<SatelliteInfo> satellites, DisplayUnits units, CBitmap& frame);

// The same for a caller that draws screen after screen (the remote view): the bar buttons
// keep their pictures loaded and scaled between frames, what does not move is drawn once
// into a base the screens are restored from (ScreenBase, as the dialog's), and a frame that
// already has the size is drawn over in place, not made anew. The same pixels as ComposeDashboardScreen.
// One thread at a time.
class ScreenComposer {
public:
    bool Compose(DashboardScreen screen, int width, int height, const DashboardReadings& readings,
                 std::vector<SatelliteInfo> satellites, DisplayUnits units, CBitmap& frame);

private:
    CMyButton m_buttons[3]; // Exit, Detail, View
    ScreenBase m_base;
};
