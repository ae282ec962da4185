#pragma once
// One satellite as the views see it; all fields 0 is an empty slot.
#include <cstdint>

// The navigation system a satellite belongs to (gpsd tells them apart by its gnssid).
enum class GnssSystem : std::int32_t { GPS, SBAS, Galileo, BeiDou, QZSS, GLONASS, NavIC };

struct SatelliteInfo {
    std::int32_t prn = 0;       // <= 0 marks an empty slot; gpsd's numbering across systems
    std::int32_t elevation = 0; // degrees above the horizon
    std::int32_t azimuth = 0;   // degrees clockwise from true north
    std::int32_t snr = 0;       // signal-to-noise ratio as reported (NMEA 0 to 99)
    std::int32_t used = 0;      // 1 when used in the fix
    GnssSystem gnss = GnssSystem::GPS;
    std::int32_t svid = 0; // the number within its system; 0: the same as the PRN

    friend bool operator==(const SatelliteInfo&, const SatelliteInfo&) = default;
};

// "GPS", "GLONASS", "Galileo", "BeiDou", "QZSS", "SBAS", "NavIC".
const char* GnssName(GnssSystem system);
// The letter that marks a system's satellites in labels (R, E, C, J, S, I); none for GPS.
wchar_t GnssLetter(GnssSystem system);
// The number within the system: svid, or the PRN where none was given.
inline std::int32_t SatelliteNumber(const SatelliteInfo& s) { return s.svid > 0 ? s.svid : s.prn; }
