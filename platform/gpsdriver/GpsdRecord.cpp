#include "platform/gpsdriver/GpsdRecord.h"

#include "core/Units.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

namespace {

// What a receiver can report. A value outside these is no reading, whatever gpsd
// marked: it leaves its field invalid, as if it had not been sent.
constexpr double MAX_LATITUDE = 90.0;
constexpr double MAX_LONGITUDE = 180.0;
constexpr double MAX_SPEED_MPS = 1000.0;
constexpr double MIN_ALTITUDE_M = -1000.0;
constexpr double MAX_ALTITUDE_M = 100000.0;
constexpr double MAX_MAGNETIC_VARIATION = 180.0;
constexpr double MAX_GEOID_SEPARATION_M = 1000.0;
// Error estimates: half the Earth's circumference, the fastest speed, a turn, a day.
constexpr double MAX_POSITION_ERROR_M = 2.0e7;
constexpr double MAX_TRACK_ERROR = 360.0;
constexpr double MAX_TIME_ERROR_S = 86400.0;

bool Counts(gps_mask_t set, gps_mask_t bit, double value)
{
    return (set & bit) != 0 && std::isfinite(value);
}

// The value, when it is finite and lies within [low, high] (which also keeps it
// within the float the record narrows it to); nothing otherwise.
std::optional<double> Within(double value, double low, double high)
{
    if (!std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

// The value, when gpsd set it and a receiver could have reported it.
std::optional<double> Reading(gps_mask_t set, gps_mask_t bit, double value, double low, double high)
{
    return (set & bit) != 0 ? Within(value, low, high) : std::nullopt;
}

// A track in degrees brought into [0, 360); nothing when it is not finite or does
// not fit the record's float.
std::optional<float> Track(gps_mask_t set, double value)
{
    if (!Counts(set, TRACK_SET, value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    double wrapped = std::fmod(value, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // -1e-20 + 360 is 360 in a double, 359.99999999 is 360 in a float.
    const auto degrees = static_cast<float>(wrapped);
    return degrees >= 360.0f ? 0.0f : degrees;
}

// Whole degrees or dB for the record's unsigned lists; unknown and negative read 0.
std::uint32_t WholeNonNegative(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(value, 1.0e6)));
}

// Whole degrees clockwise from north, 0 to 359 (359.6 rounds to 0, not 360).
std::uint32_t WholeAzimuth(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double wrapped = std::fmod(std::fmod(std::round(value), 360.0) + 360.0, 360.0);
    return static_cast<std::uint32_t>(wrapped);
}

// Nothing when the time does not fit the record's fields (a year past 65535, or
// one gmtime cannot name).
std::optional<GPS_SYSTEMTIME> ToSystemTime(const timespec_t& time)
{
    GPS_SYSTEMTIME out{};
    std::time_t seconds = time.tv_sec;
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr || utc.tm_year + 1900L > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    out.wYear = static_cast<std::uint16_t>(utc.tm_year + 1900);
    out.wMonth = static_cast<std::uint16_t>(utc.tm_mon + 1);
    out.wDayOfWeek = static_cast<std::uint16_t>(utc.tm_wday);
    out.wDay = static_cast<std::uint16_t>(utc.tm_mday);
    out.wHour = static_cast<std::uint16_t>(utc.tm_hour);
    out.wMinute = static_cast<std::uint16_t>(utc.tm_min);
    out.wSecond = static_cast<std::uint16_t>(std::min(utc.tm_sec, 59));
    out.wMilliseconds = static_cast<std::uint16_t>(std::clamp(time.tv_nsec / 1000000L, 0L, 999L));
    return out;
}

} // namespace

void ApplyGpsdFix(const gps_fix_t& fix, gps_mask_t set, GPS_POSITION& record)
{
    record.dwValidFields &= ~GPSD_FIX_FIELDS;
    record.stUTCTime = {};
    record.dblLatitude = 0.0;
    record.dblLongitude = 0.0;
    record.flSpeed = 0.0f;
    record.flHeading = 0.0f;
    record.dblMagneticVariation = 0.0;
    record.flAltitudeWRTSeaLevel = 0.0f;
    record.flAltitudeWRTEllipsoid = 0.0f;
    record.FixQuality = GPS_FIX_QUALITY_UNKNOWN;
    record.FixType = GPS_FIX_UNKNOWN;

    const bool hasFix = (set & MODE_SET) != 0 && fix.mode >= MODE_2D;
    const std::optional<double> latitude = Reading(set, LATLON_SET, fix.latitude, -MAX_LATITUDE, MAX_LATITUDE);
    const std::optional<double> longitude =
        Reading(set, LATLON_SET, fix.longitude, -MAX_LONGITUDE, MAX_LONGITUDE);
    // A fix whose position no receiver could report is not a fix: its lamp stays dark.
    const bool impossiblePosition = (set & LATLON_SET) != 0 && (!latitude || !longitude);
    if (hasFix && !impossiblePosition) {
        const bool corrected = fix.status == STATUS_DGPS_FIX || fix.status == STATUS_RTK_FIX
            || fix.status == STATUS_RTK_FLT;
        record.FixQuality = corrected ? GPS_FIX_QUALITY_DGPS : GPS_FIX_QUALITY_GPS;
        record.FixType = fix.mode >= MODE_3D ? GPS_FIX_3D : GPS_FIX_2D;
    }
    if ((set & TIME_SET) != 0 && fix.time.tv_sec > 0) {
        if (const std::optional<GPS_SYSTEMTIME> utc = ToSystemTime(fix.time)) {
            record.stUTCTime = *utc;
            record.dwValidFields |= GPS_VALID_UTC_TIME;
        }
    }
    if (hasFix && latitude && longitude) {
        record.dblLatitude = *latitude;
        record.dblLongitude = *longitude;
        record.dwValidFields |= GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
    }
    if (const auto speed = Reading(set, SPEED_SET, fix.speed, 0.0, MAX_SPEED_MPS)) {
        record.flSpeed = static_cast<float>(*speed * KNOTS_PER_METRE_PER_SECOND);
        record.dwValidFields |= GPS_VALID_SPEED;
    }
    if (const auto track = Track(set, fix.track)) {
        record.flHeading = *track;
        record.dwValidFields |= GPS_VALID_HEADING;
    }
    // gpsd marks no set bit of its own for the magnetic variation.
    if (const auto variation = Within(fix.magnetic_var, -MAX_MAGNETIC_VARIATION, MAX_MAGNETIC_VARIATION)) {
        record.dblMagneticVariation = *variation;
        record.dwValidFields |= GPS_VALID_MAGNETIC_VARIATION;
    }
    if (const auto altitude = Reading(set, ALTITUDE_SET, fix.altHAE, MIN_ALTITUDE_M, MAX_ALTITUDE_M)) {
        record.flAltitudeWRTEllipsoid = static_cast<float>(*altitude);
        record.dwValidFields |= GPS_VALID_ALTITUDE_WRT_ELLIPSOID;
    }
    if (const auto altitude = Reading(set, ALTITUDE_SET, fix.altMSL, MIN_ALTITUDE_M, MAX_ALTITUDE_M)) {
        record.flAltitudeWRTSeaLevel = static_cast<float>(*altitude);
        record.dwValidFields |= GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
    }
}

void ApplyGpsdSky(const gps_data_t& data, GPS_POSITION& record)
{
    record.dwValidFields &= ~GPSD_SKY_FIELDS;
    record.flPositionDilutionOfPrecision = 0.0f;
    record.flHorizontalDilutionOfPrecision = 0.0f;
    record.flVerticalDilutionOfPrecision = 0.0f;
    record.dwSatelliteCount = 0;
    record.dwSatellitesInView = 0;
    for (int i = 0; i < GPS_MAX_SATELLITES; ++i) {
        record.rgdwSatellitesUsedPRNs[i] = 0;
        record.rgdwSatellitesInViewPRNs[i] = 0;
        record.rgdwSatellitesInViewElevation[i] = 0;
        record.rgdwSatellitesInViewAzimuth[i] = 0;
        record.rgdwSatellitesInViewSignalToNoiseRatio[i] = 0;
    }

    const auto setDop = [&](double value, float& field, std::uint32_t flag) {
        if (const auto dop = Within(value, 0.0, std::numeric_limits<float>::max())) {
            field = static_cast<float>(*dop);
            record.dwValidFields |= flag;
        }
    };
    setDop(data.dop.pdop, record.flPositionDilutionOfPrecision, GPS_VALID_POSITION_DILUTION_OF_PRECISION);
    setDop(data.dop.hdop, record.flHorizontalDilutionOfPrecision, GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION);
    setDop(data.dop.vdop, record.flVerticalDilutionOfPrecision, GPS_VALID_VERTICAL_DILUTION_OF_PRECISION);

    const int listed = std::clamp(data.satellites_visible, 0, MAXCHANNELS);
    std::uint32_t inView = 0;
    std::uint32_t used = 0;
    // Two passes: used satellites first, so the 12 entries keep the fix's satellites.
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantUsed = pass == 0;
        for (int i = 0; i < listed && inView < GPS_MAX_SATELLITES; ++i) {
            const satellite_t& sat = data.skyview[i];
            if (sat.PRN <= 0 || sat.used != wantUsed)
                continue;
            const auto prn = static_cast<std::uint32_t>(sat.PRN);
            record.rgdwSatellitesInViewPRNs[inView] = prn;
            record.rgdwSatellitesInViewElevation[inView] = WholeNonNegative(sat.elevation);
            record.rgdwSatellitesInViewAzimuth[inView] = WholeAzimuth(sat.azimuth);
            record.rgdwSatellitesInViewSignalToNoiseRatio[inView] = WholeNonNegative(sat.ss);
            ++inView;
            if (wantUsed)
                record.rgdwSatellitesUsedPRNs[used++] = prn;
        }
    }
    record.dwSatellitesInView = inView;
    record.dwSatelliteCount = used;
    record.dwValidFields |= GPS_VALID_SATELLITE_COUNT | GPS_VALID_SATELLITES_USED_PRNS
        | GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS
        | GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH
        | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
}

void ApplyGpsdFixDetails(const gps_fix_t& fix, gps_mask_t set, FixDetails& details)
{
    FixDetails fresh;
    // The sky report's part stays.
    fresh.hdop = details.hdop;
    fresh.vdop = details.vdop;
    fresh.pdop = details.pdop;
    fresh.xdop = details.xdop;
    fresh.ydop = details.ydop;
    fresh.tdop = details.tdop;
    fresh.gdop = details.gdop;
    details = fresh;

    if ((set & MODE_SET) != 0 && fix.mode >= MODE_NO_FIX && fix.mode <= MODE_3D)
        details.mode = fix.mode;
    if ((set & TIME_SET) != 0 && fix.time.tv_sec > 0 && ToSystemTime(fix.time)) {
        details.timeValid = true;
        details.utcSeconds = fix.time.tv_sec;
        details.utcMilliseconds = static_cast<std::int32_t>(std::clamp(fix.time.tv_nsec / 1000000L, 0L, 999L));
    }
    const auto value = [](std::optional<double> v) { return v.value_or(FixDetails::UNKNOWN); };
    details.altMSL = value(Reading(set, ALTITUDE_SET, fix.altMSL, MIN_ALTITUDE_M, MAX_ALTITUDE_M));
    details.altHAE = value(Reading(set, ALTITUDE_SET, fix.altHAE, MIN_ALTITUDE_M, MAX_ALTITUDE_M));
    details.geoidSep = value(Within(fix.geoid_sep, -MAX_GEOID_SEPARATION_M, MAX_GEOID_SEPARATION_M));
    details.climb = value(Reading(set, CLIMB_SET, fix.climb, -MAX_SPEED_MPS, MAX_SPEED_MPS));
    // libgps leaves an estimate gpsd did not send NaN; its set bits need pairs (epx
    // and epy for HERR_SET), so each value stands on its own here.
    details.eph = value(Within(fix.eph, 0.0, MAX_POSITION_ERROR_M));
    details.epv = value(Within(fix.epv, 0.0, MAX_POSITION_ERROR_M));
    details.epx = value(Within(fix.epx, 0.0, MAX_POSITION_ERROR_M));
    details.epy = value(Within(fix.epy, 0.0, MAX_POSITION_ERROR_M));
    details.eps = value(Within(fix.eps, 0.0, MAX_SPEED_MPS));
    details.epc = value(Within(fix.epc, 0.0, MAX_SPEED_MPS));
    details.epd = value(Within(fix.epd, 0.0, MAX_TRACK_ERROR));
    details.ept = value(Within(fix.ept, 0.0, MAX_TIME_ERROR_S));
}

void ApplyGpsdSkyDetails(const dop_t& dop, FixDetails& details)
{
    const auto value = [](double v) {
        return Within(v, 0.0, std::numeric_limits<float>::max()).value_or(FixDetails::UNKNOWN);
    };
    details.hdop = value(dop.hdop);
    details.vdop = value(dop.vdop);
    details.pdop = value(dop.pdop);
    details.xdop = value(dop.xdop);
    details.ydop = value(dop.ydop);
    details.tdop = value(dop.tdop);
    details.gdop = value(dop.gdop);
}
