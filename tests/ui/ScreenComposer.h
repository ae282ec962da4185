/*
 * Composes one dashboard screen into a new bitmap and returns it; the bool overload only picks the
 * units and forwards.
 */
#pragma once
// Whole screens for the tests, through the same composition the review tool uses.
#include "ScreenBuffer.h"
#include "ui/DashboardSnapshot.h"

using Screen = DashboardScreen;

inline CBitmap ComposeScreen(int width, int height, Screen screen, const DashboardReadings& readings,
                             std::vector<SatelliteInfo> satellites, DisplayUnits units)
{
    CBitmap frame;
    // EXPECT, since ASSERT's bare return cannot compile in a function returning a value; after a
    // failure the frame is still returned.
    EXPECT_TRUE(ComposeDashboardScreen(screen, width, height, readings, std::move(satellites), units, frame));
    return frame;
}

inline CBitmap ComposeScreen(int width, int height, Screen screen, const DashboardReadings& readings,
                             std::vector<SatelliteInfo> satellites, bool metric)
{
    return ComposeScreen(width, height, screen, readings, std::move(satellites),
                         metric ? DisplayUnits::Metric : DisplayUnits::Imperial);
}
