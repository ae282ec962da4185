#pragma once
// Shared pieces of the receiver tests: the test's device (its profile picks the
// source), a serial number that picks the serial reader, and rows put into the
// satellite table.
#include "gps/CGpsReceiver.h"
#include "tests/support/SatelliteInfoPrint.h"
#include "tests/support/TestDevice.h"

#include <string>
#include <vector>

inline constexpr const char* SERIAL_HANDSET = "351695012345678";

// Puts rows into the table as a source would have left them.
inline void SetTableRows(CGpsReceiver& receiver, const std::vector<SatelliteInfo>& rows)
{
    receiver.m_nInView = static_cast<std::int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        receiver.m_rgPrn[i] = rows[i].prn;
        receiver.m_rgElevation[i] = rows[i].elevation;
        receiver.m_rgAzimuth[i] = rows[i].azimuth;
        receiver.m_rgSnr[i] = rows[i].snr;
        receiver.m_rgUsed[i] = static_cast<std::uint8_t>(rows[i].used);
    }
}
