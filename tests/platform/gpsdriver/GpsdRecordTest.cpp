// gpsd's reports as the position record: which values count, the units, the
// fix quality from the mode, and the record's 12-satellite limit.
#include "platform/gpsdriver/GpsdRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const double NOT_A_NUMBER = std::nan("");

gps_fix_t UnknownFix()
{
    gps_fix_t fix{};
    fix.latitude = fix.longitude = fix.altHAE = fix.altMSL = NOT_A_NUMBER;
    fix.speed = fix.track = fix.magnetic_var = NOT_A_NUMBER;
    return fix;
}

struct FixCase {
    const char* name;
    int mode;
    int status;
    gps_mask_t set;
    double latitude, longitude, altHAE, altMSL, speed, track;
    std::uint32_t valid;
    GPS_FIX_QUALITY quality;
    GPS_FIX_TYPE type;
};

constexpr gps_mask_t ALL_SET = MODE_SET | STATUS_SET | LATLON_SET | ALTITUDE_SET | SPEED_SET | TRACK_SET;
constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
constexpr std::uint32_t BOTH_ALTITUDES = GPS_VALID_ALTITUDE_WRT_ELLIPSOID | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
constexpr std::uint32_t MOTION = GPS_VALID_SPEED | GPS_VALID_HEADING;

const FixCase FIX_CASES[] = {
    {"3D fix with status 0, as gpsd 3.22 sends it", MODE_3D, STATUS_NO_FIX, ALL_SET, 48.1, 11.5, 592.3, 545.4, 5.144,
     84.4, POSITION | BOTH_ALTITUDES | MOTION, GPS_FIX_QUALITY_GPS, GPS_FIX_3D},
    {"2D fix with DGPS", MODE_2D, STATUS_DGPS_FIX, ALL_SET, 48.1, 11.5, NOT_A_NUMBER, NOT_A_NUMBER, 0.0, 0.0,
     POSITION | MOTION, GPS_FIX_QUALITY_DGPS, GPS_FIX_2D},
    {"RTK float counts as corrected", MODE_3D, STATUS_RTK_FLT, ALL_SET, 1, 2, 3, 4, 0, 0,
     POSITION | BOTH_ALTITUDES | MOTION, GPS_FIX_QUALITY_DGPS, GPS_FIX_3D},
    {"no fix: a stale position does not count", MODE_NO_FIX, STATUS_NO_FIX, ALL_SET, 48.1, 11.5, NOT_A_NUMBER,
     NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, 0, GPS_FIX_QUALITY_UNKNOWN, GPS_FIX_UNKNOWN},
    {"mode not seen", MODE_NOT_SEEN, STATUS_FIX, LATLON_SET, 48.1, 11.5, 1, 1, 1, 1, 0, GPS_FIX_QUALITY_UNKNOWN,
     GPS_FIX_UNKNOWN},
    {"set bits off: finite values do not count", MODE_3D, STATUS_FIX, MODE_SET, 48.1, 11.5, 592.3, 545.4, 5.144,
     84.4, 0, GPS_FIX_QUALITY_GPS, GPS_FIX_3D},
    {"set bits on: values that are not finite do not count", MODE_3D, STATUS_FIX, ALL_SET, NOT_A_NUMBER, 11.5,
     INFINITY, 545.4, NOT_A_NUMBER, NOT_A_NUMBER, GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, GPS_FIX_QUALITY_GPS,
     GPS_FIX_3D},
};

TEST(GpsdRecordTest, FixReportsCountOnlyWhatIsSetAndFinite)
{
    for (const FixCase& c : FIX_CASES) {
        SCOPED_TRACE(c.name);
        gps_fix_t fix = UnknownFix();
        fix.mode = c.mode;
        fix.status = c.status;
        fix.latitude = c.latitude;
        fix.longitude = c.longitude;
        fix.altHAE = c.altHAE;
        fix.altMSL = c.altMSL;
        fix.speed = c.speed;
        fix.track = c.track;
        GPS_POSITION record{};
        // Flags of an earlier report that this one must replace.
        record.dwValidFields = POSITION | MOTION | GPS_VALID_SATELLITES_IN_VIEW;
        ApplyGpsdFix(fix, c.set, record);
        EXPECT_EQ(record.dwValidFields, c.valid | GPS_VALID_SATELLITES_IN_VIEW);
        EXPECT_EQ(record.FixQuality, c.quality);
        EXPECT_EQ(record.FixType, c.type);
        if (c.valid & GPS_VALID_LATITUDE) {
            EXPECT_DOUBLE_EQ(record.dblLatitude, c.latitude);
            EXPECT_DOUBLE_EQ(record.dblLongitude, c.longitude);
        }
        if (c.valid & GPS_VALID_ALTITUDE_WRT_ELLIPSOID) {
            EXPECT_FLOAT_EQ(record.flAltitudeWRTEllipsoid, static_cast<float>(c.altHAE));
        }
        if (c.valid & GPS_VALID_ALTITUDE_WRT_SEA_LEVEL) {
            EXPECT_FLOAT_EQ(record.flAltitudeWRTSeaLevel, static_cast<float>(c.altMSL));
        }
        if (c.valid & GPS_VALID_SPEED) {
            EXPECT_NEAR(record.flSpeed, c.speed * 3600.0 / 1852.0, 1e-4);
        }
        if (c.valid & GPS_VALID_HEADING) {
            EXPECT_FLOAT_EQ(record.flHeading, static_cast<float>(c.track));
        }
    }
}

TEST(GpsdRecordTest, SpeedIsConvertedToKnotsAndTimeToUtc)
{
    gps_fix_t fix = UnknownFix();
    fix.mode = MODE_3D;
    fix.speed = 5.144444; // 10 knots
    fix.time.tv_sec = 764425983; // 1994-03-23 12:33:03 UTC, a Wednesday
    fix.time.tv_nsec = 250000000;
    GPS_POSITION record{};
    ApplyGpsdFix(fix, MODE_SET | SPEED_SET | TIME_SET, record);
    EXPECT_NEAR(record.flSpeed, 10.0, 1e-4);
    ASSERT_TRUE(record.dwValidFields & GPS_VALID_UTC_TIME);
    const GPS_SYSTEMTIME& t = record.stUTCTime;
    EXPECT_EQ((std::vector<int>{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds}),
              (std::vector<int>{1994, 3, 23, 3, 12, 33, 3, 250}));
}

struct SkySatellite {
    short prn;
    double elevation, azimuth, ss;
    bool used;
};

std::unique_ptr<gps_data_t> Sky(const std::vector<SkySatellite>& satellites)
{
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof *data);
    data->set = SATELLITE_SET;
    data->dop.pdop = 2.5;
    data->dop.hdop = 1.3;
    data->dop.vdop = NOT_A_NUMBER;
    data->satellites_visible = static_cast<int>(satellites.size());
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        satellite_t& s = data->skyview[i];
        s.PRN = satellites[i].prn;
        s.elevation = satellites[i].elevation;
        s.azimuth = satellites[i].azimuth;
        s.ss = satellites[i].ss;
        s.used = satellites[i].used;
    }
    return data;
}

TEST(GpsdRecordTest, SkyviewFillsTheSatelliteLists)
{
    const auto data = Sky({{5, 40.4, 100.6, 35.0, false}, {12, 65, 200, 41, true}, {0, 10, 10, 10, true},
                           {29, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, true}, {31, -3, 359.6, -1, false}});
    GPS_POSITION record{};
    record.dwValidFields = GPS_VALID_LATITUDE;
    ApplyGpsdSky(*data, record);
    EXPECT_EQ(record.dwValidFields & GPS_VALID_LATITUDE, GPS_VALID_LATITUDE);
    EXPECT_TRUE(record.dwValidFields & GPS_VALID_POSITION_DILUTION_OF_PRECISION);
    EXPECT_FALSE(record.dwValidFields & GPS_VALID_VERTICAL_DILUTION_OF_PRECISION);
    EXPECT_FLOAT_EQ(record.flHorizontalDilutionOfPrecision, 1.3f);
    // The PRN-less entry is left out; used satellites come first.
    ASSERT_EQ(record.dwSatellitesInView, 4u);
    ASSERT_EQ(record.dwSatelliteCount, 2u);
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[0], 12u);
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[1], 29u);
    const std::uint32_t prn[] = {12, 29, 5, 31}, elevation[] = {65, 0, 40, 0}, azimuth[] = {200, 0, 101, 0},
                        snr[] = {41, 0, 35, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.rgdwSatellitesInViewPRNs[i], prn[i]);
        EXPECT_EQ(record.rgdwSatellitesInViewElevation[i], elevation[i]);
        EXPECT_EQ(record.rgdwSatellitesInViewAzimuth[i], azimuth[i]);
        EXPECT_EQ(record.rgdwSatellitesInViewSignalToNoiseRatio[i], snr[i]);
    }
}

TEST(GpsdRecordTest, MoreThanTwelveSatellitesKeepTheUsedOnes)
{
    std::vector<SkySatellite> satellites;
    for (short prn = 1; prn <= 20; ++prn)
        satellites.push_back({prn, 10, 10, 30, prn > 15}); // the used ones listed last
    const auto data = Sky(satellites);
    GPS_POSITION record{};
    ApplyGpsdSky(*data, record);
    ASSERT_EQ(record.dwSatellitesInView, 12u);
    ASSERT_EQ(record.dwSatelliteCount, 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record.rgdwSatellitesInViewPRNs[i], static_cast<std::uint32_t>(16 + i));
    for (int i = 5; i < 12; ++i)
        EXPECT_EQ(record.rgdwSatellitesInViewPRNs[i], static_cast<std::uint32_t>(i - 4));

    // More than 12 used: the lists stop at 12.
    for (auto& s : satellites)
        s.used = true;
    ApplyGpsdSky(*Sky(satellites), record);
    EXPECT_EQ(record.dwSatellitesInView, 12u);
    EXPECT_EQ(record.dwSatelliteCount, 12u);
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[11], 12u);
}

} // namespace
