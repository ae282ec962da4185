#pragma once
// One second of a typical receiver: fix, active satellites, a three-message
// satellites-in-view group, recommended minimum and course over ground.
#include <iterator>
#include <string>

inline const char* const RECEIVER_EPOCH[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71",
    "$GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,05,10,100,40*7B",
    "$GPGSV,3,3,11,12,08,225,37,24,05,290,,29,02,010,30*4C",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPVTG,084.4,T,081.3,M,022.4,N,041.5,K*48",
};
inline constexpr int RECEIVER_EPOCH_LINES = static_cast<int>(std::size(RECEIVER_EPOCH));

// The epoch as the chip sends it, every sentence ending in CR LF.
inline std::string ReceiverEpochBytes()
{
    std::string bytes;
    for (const char* sentence : RECEIVER_EPOCH)
        bytes += std::string(sentence) + "\r\n";
    return bytes;
}
