#pragma once
// The GPS Intermediate Driver's position record, version 1, in its original
// 344-byte layout, with its validity flags. The driver fills the fields whose
// flag it sets in dwValidFields; every other field is to be ignored.
#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t GPS_VERSION_1 = 1;
inline constexpr int GPS_MAX_SATELLITES = 12;

inline constexpr std::uint32_t GPS_VALID_UTC_TIME = 0x00000001;
inline constexpr std::uint32_t GPS_VALID_LATITUDE = 0x00000002;
inline constexpr std::uint32_t GPS_VALID_LONGITUDE = 0x00000004;
inline constexpr std::uint32_t GPS_VALID_SPEED = 0x00000008;
inline constexpr std::uint32_t GPS_VALID_HEADING = 0x00000010;
inline constexpr std::uint32_t GPS_VALID_MAGNETIC_VARIATION = 0x00000020;
inline constexpr std::uint32_t GPS_VALID_ALTITUDE_WRT_SEA_LEVEL = 0x00000040;
inline constexpr std::uint32_t GPS_VALID_ALTITUDE_WRT_ELLIPSOID = 0x00000080;
inline constexpr std::uint32_t GPS_VALID_POSITION_DILUTION_OF_PRECISION = 0x00000100;
inline constexpr std::uint32_t GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION = 0x00000200;
inline constexpr std::uint32_t GPS_VALID_VERTICAL_DILUTION_OF_PRECISION = 0x00000400;
inline constexpr std::uint32_t GPS_VALID_SATELLITE_COUNT = 0x00000800;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_USED_PRNS = 0x00001000;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_IN_VIEW = 0x00002000;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_IN_VIEW_PRNS = 0x00004000;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_IN_VIEW_ELEVATION = 0x00008000;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH = 0x00010000;
inline constexpr std::uint32_t GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO = 0x00020000;

enum GPS_FIX_QUALITY : std::int32_t {
    GPS_FIX_QUALITY_UNKNOWN = 0,
    GPS_FIX_QUALITY_GPS = 1,
    GPS_FIX_QUALITY_DGPS = 2,
};

enum GPS_FIX_TYPE : std::int32_t {
    GPS_FIX_UNKNOWN = 0,
    GPS_FIX_2D = 1,
    GPS_FIX_3D = 2,
};

enum GPS_FIX_SELECTION : std::int32_t {
    GPS_FIX_SELECTION_UNKNOWN = 0,
    GPS_FIX_SELECTION_AUTO = 1,
    GPS_FIX_SELECTION_MANUAL = 2,
};

struct GPS_SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek; // 0 = Sunday
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};
static_assert(sizeof(GPS_SYSTEMTIME) == 16);

struct GPS_POSITION {
    std::uint32_t dwVersion;     // GPS_VERSION_1, set by the caller
    std::uint32_t dwSize;        // sizeof(GPS_POSITION), set by the caller
    std::uint32_t dwValidFields; // GPS_VALID_* of the fields below that hold data
    std::uint32_t dwFlags;
    GPS_SYSTEMTIME stUTCTime;
    double dblLatitude;  // degrees, north positive
    double dblLongitude; // degrees, east positive
    float flSpeed;       // knots
    float flHeading;     // degrees from true north
    double dblMagneticVariation; // degrees, east positive
    float flAltitudeWRTSeaLevel;  // metres
    float flAltitudeWRTEllipsoid; // metres
    GPS_FIX_QUALITY FixQuality;
    GPS_FIX_TYPE FixType;
    GPS_FIX_SELECTION SelectionType;
    float flPositionDilutionOfPrecision;
    float flHorizontalDilutionOfPrecision;
    float flVerticalDilutionOfPrecision;
    std::uint32_t dwSatelliteCount; // satellites used in the solution
    std::uint32_t rgdwSatellitesUsedPRNs[GPS_MAX_SATELLITES];
    std::uint32_t dwSatellitesInView;
    std::uint32_t rgdwSatellitesInViewPRNs[GPS_MAX_SATELLITES];
    std::uint32_t rgdwSatellitesInViewElevation[GPS_MAX_SATELLITES]; // degrees
    std::uint32_t rgdwSatellitesInViewAzimuth[GPS_MAX_SATELLITES];   // degrees
    std::uint32_t rgdwSatellitesInViewSignalToNoiseRatio[GPS_MAX_SATELLITES];
};
static_assert(sizeof(GPS_POSITION) == 344, "GPS_POSITION must keep the version 1 layout");
static_assert(offsetof(GPS_POSITION, stUTCTime) == 16);
static_assert(offsetof(GPS_POSITION, dblLatitude) == 32);
static_assert(offsetof(GPS_POSITION, dblMagneticVariation) == 56);
static_assert(offsetof(GPS_POSITION, FixQuality) == 72);
static_assert(offsetof(GPS_POSITION, dwSatelliteCount) == 96);
static_assert(offsetof(GPS_POSITION, dwSatellitesInView) == 148);
static_assert(offsetof(GPS_POSITION, rgdwSatellitesInViewSignalToNoiseRatio) == 296);
