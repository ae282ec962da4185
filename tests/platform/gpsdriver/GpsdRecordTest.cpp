// gpsd's reports as the position record: which values count, the units, the
// fix quality from the mode, and the record's 12-satellite limit.
#include "platform/gpsdriver/GpsdRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// NaN stands for "no value" here, because zero is a real reading. The definition has to stay above
// FIX_CASES, which copies it: objects in one file are initialised in the order they are written.
const double NOT_A_NUMBER = std::nan("");

// Starts every measured value at NaN, so a test that forgets to fill one gets a missing value and
// not a plausible zero such as the equator or sea level. Mode, status and time stay zero.
gps_fix_t UnknownFix()
{
    gps_fix_t fix{};
    fix.latitude = fix.longitude = fix.altHAE = fix.altMSL = NOT_A_NUMBER;
    fix.speed = fix.track = fix.magnetic_var = NOT_A_NUMBER;
    return fix;
}

// One row is a fix as gpsd would hand it over, the mask that goes with it, and the flags, quality
// and type the record must then show.
struct FixCase {
    const char* name;
    int mode;
    int status;
    // Passed beside the fix and not inside it, so a row can pair finite values with cleared bits,
    // or set bits with NaN.
    gps_mask_t set;
    double latitude, longitude, altHAE, altMSL, speed, track;
    // Only the flags that come from the fix; the test adds the satellites-in-view flag it planted
    // itself.
    std::uint32_t valid;
    GPS_FIX_QUALITY quality;
    GPS_FIX_TYPE type;
};

// TIME_SET is left out, so no row expects a UTC time; the tests about time add it themselves. The
// one altitude bit covers both the ellipsoid and the sea-level height.
constexpr gps_mask_t ALL_SET = MODE_SET | STATUS_SET | LATLON_SET | ALTITUDE_SET | SPEED_SET | TRACK_SET;
constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
constexpr std::uint32_t BOTH_ALTITUDES = GPS_VALID_ALTITUDE_WRT_ELLIPSOID | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
constexpr std::uint32_t MOTION = GPS_VALID_SPEED | GPS_VALID_HEADING;

// The last two rows belong together: a NaN latitude under LATLON_SET costs the report its fix,
// while the same NaN with that bit cleared leaves quality and type standing. Quality follows the
// mode first, so status 0 with a 3D mode still gives GPS, and status only raises it to DGPS.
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
    {"set bits on: values that are not finite do not count", MODE_3D, STATUS_FIX, ALL_SET, 48.1, 11.5,
     INFINITY, 545.4, NOT_A_NUMBER, NOT_A_NUMBER, POSITION | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, GPS_FIX_QUALITY_GPS,
     GPS_FIX_3D},
    {"set bits on: a position that is not finite is no fix", MODE_3D, STATUS_FIX, ALL_SET, NOT_A_NUMBER, 11.5,
     INFINITY, 545.4, NOT_A_NUMBER, NOT_A_NUMBER, GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, GPS_FIX_QUALITY_UNKNOWN,
     GPS_FIX_UNKNOWN},
    {"no position sent: the fix stands", MODE_3D, STATUS_FIX, ALL_SET & ~LATLON_SET, NOT_A_NUMBER, NOT_A_NUMBER,
     NOT_A_NUMBER, 545.4, NOT_A_NUMBER, NOT_A_NUMBER, GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, GPS_FIX_QUALITY_GPS,
     GPS_FIX_3D},
};

TEST(GpsdRecordTest, FixReportsCountOnlyWhatIsSetAndFinite)
{
    for (const FixCase& c : FIX_CASES) {
        SCOPED_TRACE(c.name);
        // The row overwrites every measured value but the magnetic variation, which stays NaN, so
        // no row expects its flag.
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
        // Comparing the whole mask catches a stale flag as well as a missing one. For "mode not
        // seen", position and motion must go, but the satellites flag stays, since a fix report
        // says nothing about the sky.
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
            // Metres a second become knots of 1852 m an hour: 5.144 * 3600 / 1852 is about 9.9991.
            // The tolerance covers rounding to a float.
            EXPECT_NEAR(record.flSpeed, c.speed * 3600.0 / 1852.0, 1e-4);
        }
        if (c.valid & GPS_VALID_HEADING) {
            EXPECT_FLOAT_EQ(record.flHeading, static_cast<float>(c.track));
        }
    }
}

// A sane 3D fix with every value set, which each case below spoils in one place.
gps_fix_t SaneFix()
{
    gps_fix_t fix = UnknownFix();
    fix.mode = MODE_3D;
    fix.status = STATUS_FIX;
    fix.latitude = 48.1;
    fix.longitude = 11.5;
    fix.altHAE = 592.3;
    fix.altMSL = 545.4;
    fix.speed = 5.144;
    fix.track = 84.4;
    // No bit in ALL_SET speaks for the variation, yet its flag is expected in SANE_VALID: the
    // value alone decides whether it counts.
    fix.magnetic_var = 3.2;
    return fix;
}

constexpr std::uint32_t SANE_VALID = POSITION | BOTH_ALTITUDES | MOTION | GPS_VALID_MAGNETIC_VARIATION;

// One row changes a sane fix and names the flags that must disappear; all the others must stay,
// which shows that one bad value does not drag down its neighbours.
struct ImpossibleCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(gps_fix_t&);
    // Latitude and longitude go as a pair: a row that spoils only one of them still lists both
    // flags.
    std::uint32_t invalid; // the flags the spoilt value takes away
    bool fix;              // the lamp: whether the report still has a fix
};

// Rows just outside a limit pair with the row of limits further down: speed 1000 counts and
// 1000.01 does not, ellipsoid altitude -1000 counts and -1001 does not. Speed 3.4e38 still fits a
// float, but times 3600 / 1852 it is about 6.6e38 and no longer does, so a check made only before
// the conversion would miss it.
const ImpossibleCase IMPOSSIBLE_CASES[] = {
    {"latitude 91", [](gps_fix_t& f) { f.latitude = 91; }, POSITION, false},
    {"latitude -90.000001", [](gps_fix_t& f) { f.latitude = -90.000001; }, POSITION, false},
    {"longitude -181", [](gps_fix_t& f) { f.longitude = -181; }, POSITION, false},
    {"latitude 1e308", [](gps_fix_t& f) { f.latitude = 1e308; }, POSITION, false},
    {"longitude infinite", [](gps_fix_t& f) { f.longitude = -INFINITY; }, POSITION, false},
    {"altitudes 1e39 (past a float)", [](gps_fix_t& f) { f.altHAE = f.altMSL = 1e39; }, BOTH_ALTITUDES, true},
    {"sea-level altitude 100.001 km", [](gps_fix_t& f) { f.altMSL = 100001; }, GPS_VALID_ALTITUDE_WRT_SEA_LEVEL,
     true},
    {"ellipsoid altitude -1001 m", [](gps_fix_t& f) { f.altHAE = -1001; }, GPS_VALID_ALTITUDE_WRT_ELLIPSOID, true},
    {"speed 3.4e38 (a float only before the knots)", [](gps_fix_t& f) { f.speed = 3.4e38; }, GPS_VALID_SPEED, true},
    {"speed 1e30", [](gps_fix_t& f) { f.speed = 1e30; }, GPS_VALID_SPEED, true},
    {"speed 1000.01 m/s", [](gps_fix_t& f) { f.speed = 1000.01; }, GPS_VALID_SPEED, true},
    {"speed -5", [](gps_fix_t& f) { f.speed = -5; }, GPS_VALID_SPEED, true},
    {"track 1e300 (past a float)", [](gps_fix_t& f) { f.track = 1e300; }, GPS_VALID_HEADING, true},
    {"magnetic variation 181", [](gps_fix_t& f) { f.magnetic_var = 181; }, GPS_VALID_MAGNETIC_VARIATION, true},
    {"magnetic variation 1e300", [](gps_fix_t& f) { f.magnetic_var = 1e300; }, GPS_VALID_MAGNETIC_VARIATION, true},
    // The limits themselves are readings.
    {"the poles, the antimeridian and the ranges' ends",
     [](gps_fix_t& f) {
         f.latitude = -90;
         f.longitude = 180;
         f.altHAE = -1000;
         f.altMSL = 100000;
         f.speed = 1000;
         f.magnetic_var = -180;
     },
     0, true},
    {"standing still at sea level", [](gps_fix_t& f) { f.speed = f.altHAE = f.altMSL = 0; }, 0, true},
};

TEST(GpsdRecordTest, ImpossibleValuesAreNoReadings)
{
    for (const ImpossibleCase& c : IMPOSSIBLE_CASES) {
        SCOPED_TRACE(c.name);
        gps_fix_t fix = SaneFix();
        c.spoil(fix);
        // A fresh record for each row, so a field that was refused can be told by its zero.
        GPS_POSITION record{};
        ApplyGpsdFix(fix, ALL_SET, record);
        EXPECT_EQ(record.dwValidFields, SANE_VALID & ~c.invalid);
        EXPECT_EQ(record.FixQuality, c.fix ? GPS_FIX_QUALITY_GPS : GPS_FIX_QUALITY_UNKNOWN);
        EXPECT_EQ(record.FixType, c.fix ? GPS_FIX_3D : GPS_FIX_UNKNOWN);
        // What the record holds is finite and what was sent, never an overflowed float.
        for (float value : {record.flSpeed, record.flHeading, record.flAltitudeWRTSeaLevel,
                            record.flAltitudeWRTEllipsoid})
            EXPECT_TRUE(std::isfinite(value)) << value;
        if (record.dwValidFields & GPS_VALID_ALTITUDE_WRT_SEA_LEVEL) {
            EXPECT_FLOAT_EQ(record.flAltitudeWRTSeaLevel, static_cast<float>(fix.altMSL));
        }
        if (record.dwValidFields & GPS_VALID_SPEED) {
            // Wider than in the test above because the speeds are larger: 1000 m/s is 1943.84
            // knots, where neighbouring floats lie about 1.2e-4 apart.
            EXPECT_NEAR(record.flSpeed, fix.speed * 3600.0 / 1852.0, 1e-3);
        }
        // The sane half of a refused position must not leak out either: with latitude 91 the
        // longitude was a good 11.5, and the record still holds 0 for both.
        if (!(record.dwValidFields & GPS_VALID_LATITUDE)) {
            EXPECT_EQ(record.dblLatitude, 0.0);
            EXPECT_EQ(record.dblLongitude, 0.0);
        }
    }
}

TEST(GpsdRecordTest, TrackIsBroughtIntoAWholeTurn)
{
    // Whole turns are added or taken away: -720.5 + 3 * 360 = 359.5. The two tiny offsets guard
    // the rounding: 359.99999999 becomes 360 as a float, and -1e-20 + 360 is exactly 360 even as a
    // double, so both must come out as 0.
    const struct {
        double sent;
        float shown;
    } cases[] = {
        {84.4, 84.4f}, {0, 0}, {-90, 270}, {360, 0}, {450, 90}, {-720.5, 359.5f}, {359.99999999, 0}, {-1e-20, 0},
        {1e6, 280}, // 2777 turns and 280 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        gps_fix_t fix = SaneFix();
        fix.track = c.sent;
        GPS_POSITION record{};
        ApplyGpsdFix(fix, ALL_SET, record);
        // Has to stop the case here: a refused track would leave the heading at 0 and pass
        // wherever 0 is expected.
        ASSERT_TRUE(record.dwValidFields & GPS_VALID_HEADING);
        EXPECT_GE(record.flHeading, 0.0f);
        // The bounds are strict, as the tolerance below would let -0.0005 pass for 0.
        EXPECT_LT(record.flHeading, 360.0f);
        EXPECT_NEAR(record.flHeading, c.shown, 1e-3);
    }
}

TEST(GpsdRecordTest, ATimePastTheRecordsYearIsNoTime)
{
    gps_fix_t fix = SaneFix();
    fix.time.tv_sec = 4102444800; // 2100-01-01: still a time
    GPS_POSITION record{};
    ApplyGpsdFix(fix, ALL_SET | TIME_SET, record);
    EXPECT_TRUE(record.dwValidFields & GPS_VALID_UTC_TIME);
    EXPECT_EQ(record.stUTCTime.wYear, 2100);
    fix.time.tv_sec = 3000000000000LL; // the year 97000, past the record's 16 bits
    // The record is reused on purpose, so the flag and the date of the year 2100 must be cleared
    // and not just left unwritten.
    ApplyGpsdFix(fix, ALL_SET | TIME_SET, record);
    EXPECT_FALSE(record.dwValidFields & GPS_VALID_UTC_TIME);
    // Cut to 16 bits, the year 97000 would read as 31464; zero shows that nothing of it was
    // stored.
    EXPECT_EQ(record.stUTCTime.wYear, 0);
    EXPECT_EQ(record.dwValidFields, SANE_VALID);
}

TEST(GpsdRecordTest, SpeedIsConvertedToKnotsAndTimeToUtc)
{
    gps_fix_t fix = UnknownFix();
    fix.mode = MODE_3D;
    fix.speed = 5.144444; // 10 knots
    fix.time.tv_sec = 764425983; // 1994-03-23 12:33:03 UTC, a Wednesday
    fix.time.tv_nsec = 250000000;
    GPS_POSITION record{};
    // Without LATLON_SET the speed still counts, so motion does not depend on a position in the
    // same report.
    ApplyGpsdFix(fix, MODE_SET | SPEED_SET | TIME_SET, record);
    EXPECT_NEAR(record.flSpeed, 10.0, 1e-4);
    ASSERT_TRUE(record.dwValidFields & GPS_VALID_UTC_TIME);
    const GPS_SYSTEMTIME& t = record.stUTCTime;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The fourth number is the weekday, counted from Sunday as 0.
    EXPECT_EQ((std::vector<int>{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds}),
              (std::vector<int>{1994, 3, 23, 3, 12, 33, 3, 250}));
}

// Angles and signal are doubles as in gpsd, while the record keeps whole numbers, so rows can
// probe the rounding. A PRN of 0 means the entry has none.
struct SkySatellite {
    short prn;
    double elevation, azimuth, ss;
    bool used;
};

// Builds a sky report on the heap, since the structure carries the whole skyview array. The list
// has to fit that array: the loop copies every entry without a bound.
std::unique_ptr<gps_data_t> Sky(const std::vector<SkySatellite>& satellites)
{
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof *data);
    // Only the satellite bit is set, yet the tests expect dilutions to count, so these are judged
    // by their values alone.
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
    // Each entry probes one rule: 40.4 rounds to 40 and 100.6 to 101, NaN becomes 0, an elevation
    // of -3 and a signal of -1 are raised to 0, and an azimuth of 359.6 rounds to 360, which is
    // shown as 0.
    const auto data = Sky({{5, 40.4, 100.6, 35.0, false}, {12, 65, 200, 41, true}, {0, 10, 10, 10, true},
                           {29, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, true}, {31, -3, 359.6, -1, false}});
    GPS_POSITION record{};
    // Planted to show that a sky report leaves the flags of the fix alone.
    record.dwValidFields = GPS_VALID_LATITUDE;
    ApplyGpsdSky(*data, record);
    EXPECT_EQ(record.dwValidFields & GPS_VALID_LATITUDE, GPS_VALID_LATITUDE);
    EXPECT_TRUE(record.dwValidFields & GPS_VALID_POSITION_DILUTION_OF_PRECISION);
    EXPECT_FALSE(record.dwValidFields & GPS_VALID_VERTICAL_DILUTION_OF_PRECISION);
    EXPECT_FLOAT_EQ(record.flHorizontalDilutionOfPrecision, 1.3f);
    // The PRN-less entry is left out; used satellites come first.
    ASSERT_EQ(record.dwSatellitesInView, 4u);
    // The entry without a PRN was marked used, so 2 and not 3 shows that it is missing from this
    // list too.
    ASSERT_EQ(record.dwSatelliteCount, 2u);
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[0], 12u);
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[1], 29u);
    // Used satellites 12 and 29 first, then 5 and 31, each group in the order of the report.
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

TEST(GpsdRecordTest, ImpossibleDilutionsAreNoReadings)
{
    const auto data = Sky({{5, 40, 100, 35, true}});
    data->dop.pdop = 1e39; // past a float
    data->dop.hdop = -0.5;
    // Zero is the lowest dilution that counts; just the negative one and the one too large for a
    // float are refused.
    data->dop.vdop = 0.0;
    GPS_POSITION record{};
    ApplyGpsdSky(*data, record);
    EXPECT_FALSE(record.dwValidFields & GPS_VALID_POSITION_DILUTION_OF_PRECISION);
    EXPECT_FALSE(record.dwValidFields & GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION);
    EXPECT_TRUE(record.dwValidFields & GPS_VALID_VERTICAL_DILUTION_OF_PRECISION);
    EXPECT_EQ(record.flPositionDilutionOfPrecision, 0.0f);
    // Refused dilutions do not cost the report its satellites.
    EXPECT_EQ(record.dwSatellitesInView, 1u);
}

// The record has room for 12. Of 20 satellites, the used 16 to 20 take slots 0 to 4, and the
// unused 1 to 7 fill slots 5 to 11 in report order; 8 to 15 are dropped. Cutting the list before
// sorting would lose all the used ones.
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
    // Writes over the same record, so the used count has to grow from 5 to 12. The temporary sky
    // lives until the call has returned.
    ApplyGpsdSky(*Sky(satellites), record);
    EXPECT_EQ(record.dwSatellitesInView, 12u);
    EXPECT_EQ(record.dwSatelliteCount, 12u);
    // With every satellite used, report order decides, so the last slot holds PRN 12.
    EXPECT_EQ(record.rgdwSatellitesUsedPRNs[11], 12u);
}

} // namespace
