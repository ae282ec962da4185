#pragma once
// Turns gpsd's reports (libgps) into the parts of the position record they
// carry: a TPV report gives the fix fields, a SKY report the satellite fields.
// A value counts only when gpsd marked it set and a receiver could have reported
// it: finite, within its field, and within the receiver's ranges (latitude to
// ±90°, longitude to ±180°, speed 0 to 1000 m/s, altitude -1000 m to 100 km,
// magnetic variation to ±180°, dilutions not negative). Any other value leaves its
// field invalid, as if gpsd had not sent it; a track is brought into [0, 360).
#include "core/FixDetails.h"
#include "platform/gpsdriver/GpsPosition.h"

#include <gps.h>

#if GPSD_API_MAJOR_VERSION != 11
#error "The gpsd backend is written for libgps API 11 (gpsd 3.22); another major version changes the structures it reads"
#endif

// Validity flags a TPV report owns, and those a SKY report owns.
inline constexpr std::uint32_t GPSD_FIX_FIELDS = GPS_VALID_UTC_TIME | GPS_VALID_LATITUDE
    | GPS_VALID_LONGITUDE | GPS_VALID_SPEED | GPS_VALID_HEADING | GPS_VALID_MAGNETIC_VARIATION
    | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL | GPS_VALID_ALTITUDE_WRT_ELLIPSOID;
inline constexpr std::uint32_t GPSD_SKY_FIELDS = GPS_VALID_POSITION_DILUTION_OF_PRECISION
    | GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION | GPS_VALID_VERTICAL_DILUTION_OF_PRECISION
    | GPS_VALID_SATELLITE_COUNT | GPS_VALID_SATELLITES_USED_PRNS | GPS_VALID_SATELLITES_IN_VIEW
    | GPS_VALID_SATELLITES_IN_VIEW_PRNS | GPS_VALID_SATELLITES_IN_VIEW_ELEVATION
    | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;

// Replaces the fix fields of the record (time, position, speed, heading,
// magnetic variation, both altitudes, fix quality and type) with those of a TPV
// report; `set` is the report's set mask.
//
// Fix quality comes from the mode, since gpsd 3.22 leaves fix.status 0 for a
// plain fix: mode 2 or 3 is a fix, GPS_FIX_QUALITY_GPS, raised to
// GPS_FIX_QUALITY_DGPS when the status says DGPS, RTK fixed or RTK float
// (differentially corrected); below mode 2 the quality is unknown (no fix).
// The position needs a fix (mode 2 or 3) as well as its set bit; a report whose
// position no receiver could give (either coordinate out of range) has no fix.
void ApplyGpsdFix(const gps_fix_t& fix, gps_mask_t set, GPS_POSITION& record);

// Replaces the satellite fields of the record with gpsd's skyview. The record
// holds at most GPS_MAX_SATELLITES satellites: those used in the solution come
// first, then the others, each in gpsd's order, and the in-view and used counts
// say how many entries are filled (never more than 12). Satellites without a
// PRN are left out; an unknown elevation, azimuth or signal reads 0.
void ApplyGpsdSky(const gps_data_t& data, GPS_POSITION& record);

// Replaces the position report's part of the details (time, mode, altitudes, geoid
// separation, climb and the error estimates) with those of a TPV report, under the
// same rules: a value counts when it is finite and within what a receiver could
// report (altitudes as above, a geoid separation to ±1000 m, a climb to ±1000 m/s,
// an error estimate not negative and at most 20000 km, 1000 m/s, 360° or a day);
// a mode other than 0 to 3 is unknown.
void ApplyGpsdFixDetails(const gps_fix_t& fix, gps_mask_t set, FixDetails& details);

// Replaces the dilutions of precision of the details with a SKY report's (not
// negative, finite).
void ApplyGpsdSkyDetails(const dop_t& dop, FixDetails& details);
