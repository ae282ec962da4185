#pragma once
// Building serial streams the way the GPS chip sends them, for the tests.
#include "nmea/CNmeaReader.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Sentences as the chip sends them after the first line feed: each line is
// "\n" + sentence + "\r", so every "$" stands at index 1.
inline std::string ChipStream(std::initializer_list<std::string_view> sentences)
{
    std::string out;
    for (std::string_view sentence : sentences) {
        out += '\n';
        out += sentence;
        out += '\r';
    }
    return out;
}

// One turn of the reader thread's loop per byte, without a port.
inline void FeedBytes(CNmeaReader& reader, std::string_view bytes)
{
    for (char c : bytes)
        reader.HandleByte(static_cast<std::uint8_t>(c));
}

inline constexpr std::string_view GGA_EXAMPLE =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
inline constexpr double GGA_EXAMPLE_LATITUDE = 48.1173;
inline constexpr double GGA_EXAMPLE_LONGITUDE = 11.0 + 31.0 / 60.0;
