#pragma once
// One satellite as the views see it; all five fields 0 is an empty slot.
#include <cstdint>

struct SatelliteInfo {
    std::int32_t prn = 0;       // <= 0 marks an empty slot
    std::int32_t elevation = 0; // degrees above the horizon
    std::int32_t azimuth = 0;   // degrees clockwise from true north
    std::int32_t snr = 0;       // signal-to-noise ratio as reported (NMEA 0 to 99)
    std::int32_t used = 0;      // 1 when used in the fix

    friend bool operator==(const SatelliteInfo&, const SatelliteInfo&) = default;
};
