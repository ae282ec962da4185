#pragma once
// One tick of the dashboard as a single-line JSON object: what kelvane-trace prints and
// what the remote view serves.
#include "core/FixDetails.h"
#include "core/SatelliteInfo.h"
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"

#include <optional>
#include <string>
#include <vector>

struct DashboardTick {
    DashboardReadings readings;
    std::vector<SatelliteInfo> satellites; // the receiver's table rows, in order
    DisplayUnits units = DisplayUnits::Metric;
    // What the source knows beyond the readings; nothing where it tells no more (serial).
    std::optional<FixDetails> gpsd;
};

// Doubles are printed with 17 significant digits so that they read back exactly;
// a value JSON cannot carry (NaN, infinity) is printed as null. "gpsd" holds the source's
// details (time as "YYYY-MM-DDTHH:MM:SS.mmmZ", mode 1 to 3, metres, m/s, degrees, seconds;
// null where unknown), or is null where the source tells none.
std::string FormatTickJson(const DashboardTick& tick);

// Wide text as UTF-8, escaped for a JSON string.
std::string JsonString(const std::wstring& text);
