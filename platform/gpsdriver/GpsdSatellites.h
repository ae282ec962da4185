#pragma once
// Every satellite of one of gpsd's sky reports (libgps's skyview), with its
// navigation system and its number within it: the record's satellite lists end
// at 12, today's receivers see twice that.
#include "core/SatelliteInfo.h"

#include <gps.h>

#include <optional>
#include <vector>

static_assert(MAXCHANNELS <= 140, "a sky report lists more satellites than the driver's capacity");

// One skyview entry as a satellite, or nothing for an entry without a PRN and
// for IMES (indoor transmitters, which have no place in the sky). The system
// comes from gpsd's gnssid (u-blox numbering: 0 GPS, 1 SBAS, 2 Galileo,
// 3 BeiDou, 4 IMES, 5 QZSS, 6 GLONASS, 7 NavIC); where gpsd gave no svid the
// system and number follow from the PRN's range in gpsd's numbering. Unknown
// or negative elevations and signals read 0, azimuths are whole degrees 0 to 359.
std::optional<SatelliteInfo> GpsdSatellite(const satellite_t& satellite);

// The sky report's satellites, those used in the fix first, then the others,
// each group in gpsd's order.
std::vector<SatelliteInfo> GpsdSkySatellites(const gps_data_t& data);
