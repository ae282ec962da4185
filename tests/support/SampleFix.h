#pragma once
// The display readings of a moving fix, shared by the screen reference images
// and the screen benchmarks so both draw the same frame.
#include "ui/DashboardReadings.h"
#include "ui/ReadingsFromReceiver.h"

inline DashboardReadings SampleFixReadings()
{
    DashboardReadings r;
    r.heading = 84.4;
    r.speedKmh = 41.3;
    r.speedMph = 41.3 * MPH_PER_KMH;
    r.altitudeM = 545.4;
    r.altitudeFt = 545.4 * FEET_PER_METRE;
    r.latMinutes = 2887.038;
    r.lonMinutes = 691.0;
    r.fixQuality = 1;
    r.sourceState = SourceState::Fix;
    r.satsInView = 11;
    r.satsUsed = 8;
    r.sourceState = SourceState::Fix;
    return r;
}
