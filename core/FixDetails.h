#pragma once
// What a source knows of its fix beyond the position record: the mode, climb,
// geoid separation, every dilution of precision and the receiver's error
// estimates, as gpsd reports them. Each value is NaN where it is unknown (not
// sent, stale, not finite, or beyond what a receiver could report).
#include <cmath>
#include <cstdint>
#include <limits>

struct FixDetails {
    static constexpr double UNKNOWN = std::numeric_limits<double>::quiet_NaN();

    // The UTC time of the newest position report: whole seconds since 1970 and the
    // milliseconds of that second; timeValid false when there is none.
    bool timeValid = false;
    std::int64_t utcSeconds = 0;
    std::int32_t utcMilliseconds = 0;
    // 0 unknown (no position report), 1 no fix, 2 a 2D fix, 3 a 3D fix.
    std::int32_t mode = 0;
    double altMSL = UNKNOWN;   // metres above mean sea level
    double altHAE = UNKNOWN;   // metres above the WGS84 ellipsoid
    double geoidSep = UNKNOWN; // metres, the geoid above the ellipsoid
    double climb = UNKNOWN;    // metres a second, up positive
    // Error estimates (95 % confidence), as gpsd names them: metres for the
    // position (eph horizontal, epv vertical, epx longitude, epy latitude), metres a
    // second for speed (eps) and climb (epc), degrees for the track (epd), seconds
    // for the time (ept).
    double eph = UNKNOWN;
    double epv = UNKNOWN;
    double epx = UNKNOWN;
    double epy = UNKNOWN;
    double eps = UNKNOWN;
    double epc = UNKNOWN;
    double epd = UNKNOWN;
    double ept = UNKNOWN;
    // Dilutions of precision, from the newest sky report.
    double hdop = UNKNOWN;
    double vdop = UNKNOWN;
    double pdop = UNKNOWN;
    double xdop = UNKNOWN;
    double ydop = UNKNOWN;
    double tdop = UNKNOWN;
    double gdop = UNKNOWN;
};
