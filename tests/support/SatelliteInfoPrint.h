#pragma once
// GoogleTest shows a satellite row as {prn,elevation,azimuth,snr,used}.
#include "core/SatelliteInfo.h"

#include <ostream>

inline void PrintTo(const SatelliteInfo& row, std::ostream* out)
{
    *out << "{" << row.prn << "," << row.elevation << "," << row.azimuth << "," << row.snr << "," << row.used << "}";
}
