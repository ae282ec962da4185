#pragma once
// The texts of the Detail View's six plates, formatted with printf conventions.
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"

#include <string>

// Signed minutes of arc as "D° M' S.s'' X"; the letter follows the sign of the value, and
// seconds that round to 60.0 carry into the minutes (and 60 minutes into the degrees).
std::wstring FormatDegreesMinutesSeconds(double minutes, wchar_t positiveLetter, wchar_t negativeLetter);

std::wstring LatitudeText(const DashboardReadings& readings);
std::wstring LongitudeText(const DashboardReadings& readings);
std::wstring HeadingText(const DashboardReadings& readings);
std::wstring SpeedText(const DashboardReadings& readings, DisplayUnits units);
std::wstring AltitudeText(const DashboardReadings& readings, DisplayUnits units);
std::wstring SatellitesText(const DashboardReadings& readings);
