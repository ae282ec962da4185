#pragma once
// The tick's copy of the receiver's fix into display units. The dialog's tick
// and the trace tool both use it, so what the tool prints is what the screens show.
#include "ui/DashboardReadings.h"

inline constexpr double FEET_PER_METRE = 3.280839895013123; // the double nearest to 1 / 0.3048
inline constexpr double MPH_PER_KMH = 0.6215;

template <class Receiver>
DashboardReadings ReadingsFromReceiver(Receiver& receiver)
{
    DashboardReadings readings;
    readings.fixQuality = receiver.GetFixQuality();
    readings.heading = receiver.GetHeading();
    readings.speedKmh = receiver.GetSpeedKmh();
    readings.altitudeM = receiver.GetAltitude();
    readings.satsUsed = receiver.GetSatellitesUsed();
    readings.satsInView = receiver.GetSatellitesInView();
    readings.latMinutes = receiver.GetLatitudeMinutes();
    readings.lonMinutes = receiver.GetLongitudeMinutes();
    readings.altitudeFt = readings.altitudeM * FEET_PER_METRE;
    readings.speedMph = readings.speedKmh * MPH_PER_KMH;
    const auto source = receiver.GetSourceStatus();
    readings.sourceState = source.state;
    readings.status = source.status;
    readings.fixAgeSeconds = source.fixAgeSeconds;
    return readings;
}
