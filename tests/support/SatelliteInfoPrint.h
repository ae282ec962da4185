#pragma once
// GoogleTest shows a satellite row as {prn,elevation,azimuth,snr,used}, with
// its system and number within it after them where they are not GPS's defaults.
#include "core/SatelliteInfo.h"

#include <ostream>

inline void PrintTo(const SatelliteInfo& row, std::ostream* out)
{
    *out << "{" << row.prn << "," << row.elevation << "," << row.azimuth << "," << row.snr << "," << row.used;
    if (row.gnss != GnssSystem::GPS || row.svid != 0)
        *out << "," << GnssName(row.gnss) << "," << row.svid;
    *out << "}";
}

// A GPS satellite as gpsd reports it: its number within the system is its PRN.
inline SatelliteInfo GpsdGpsRow(int prn, int elevation, int azimuth, int snr, int used)
{
    return {prn, elevation, azimuth, snr, used, GnssSystem::GPS, prn};
}
