#pragma once
// The texts of the Detail View's six plates, formatted with printf conventions. Without a
// live fix (fixQuality 0 or less) there is no reading: the position, heading, speed and
// altitude plates show dashes in their own layout and unit, never zeros or the last values;
// the satellites plate still counts what is seen.
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"

#include <string>

// Signed minutes of arc as "D° M' S.s'' X"; the letter follows the sign of the value, and
// seconds that round to 60.0 carry into the minutes (and 60 minutes into the degrees).
std::wstring FormatDegreesMinutesSeconds(double minutes, wchar_t positiveLetter, wchar_t negativeLetter);

// The readings are a live fix.
inline bool HasReading(const DashboardReadings& readings) { return readings.fixQuality > 0; }

std::wstring LatitudeText(const DashboardReadings& readings);
std::wstring LongitudeText(const DashboardReadings& readings);
std::wstring HeadingText(const DashboardReadings& readings);
std::wstring SpeedText(const DashboardReadings& readings, DisplayUnits units);
std::wstring AltitudeText(const DashboardReadings& readings, DisplayUnits units);
std::wstring SatellitesText(const DashboardReadings& readings);
