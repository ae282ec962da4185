#pragma once
// The dialog's display copy of the fix, refreshed on every tick; the renderers read it.
#include "core/SourceState.h"

#include <cstdint>
#include <string>

struct DashboardReadings {
    double heading = 0.0;        // degrees from true north, course over ground
    double speedKmh = 0.0;       // km/h
    double speedMph = 0.0;       // mph, speedKmh x 0.6215
    double altitudeM = 0.0;      // metres
    double altitudeFt = 0.0;     // feet, altitudeM x 3.280839895013123
    double latMinutes = 0.0;     // minutes of arc, north positive
    double lonMinutes = 0.0;     // minutes of arc, east positive
    std::int32_t fixQuality = 0; // 0 or less: no fix
    std::int32_t satsInView = 0;
    std::int32_t satsUsed = 0;
    // What the screens say of the source; a live fix (fixQuality > 0) is the only reading.
    SourceState sourceState = SourceState::NoSource;
    std::wstring status;     // the one line the screens show; empty with a live fix
    double fixAgeSeconds = -1.0; // since the last live fix; negative before the first
};

// Whether two readings draw the same screens: every field but the fix's age, doubles by
// their bits (a value that is not a number is never the same).
bool SameReadings(const DashboardReadings& a, const DashboardReadings& b);
