#pragma once
// One tick of the dashboard as a single-line JSON object: what kelvane-trace prints and
// what the remote view serves.
#include "core/SatelliteInfo.h"
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"

#include <string>
#include <vector>

struct DashboardTick {
    DashboardReadings readings;
    std::vector<SatelliteInfo> satellites; // the receiver's table rows, in order
    DisplayUnits units = DisplayUnits::Metric;
};

// Doubles are printed with 17 significant digits so that they read back exactly;
// a value JSON cannot carry (NaN, infinity) is printed as null.
std::string FormatTickJson(const DashboardTick& tick);

// Wide text as UTF-8, escaped for a JSON string.
std::string JsonString(const std::wstring& text);
