#include "ui/PlateText.h"

#include "core/Units.h"
#include "ui/DisplayUnits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

struct PositionCase {
    double minutes;
    wchar_t positive;
    wchar_t negative;
    const wchar_t* expected;
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.minutes << " minutes";
}

class PositionText : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionText, FormatsDegreesMinutesSeconds)
{
    const PositionCase& c = GetParam();
    EXPECT_EQ(FormatDegreesMinutesSeconds(c.minutes, c.positive, c.negative), c.expected)
        << "minutes " << c.minutes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionText,
    ::testing::Values(
        PositionCase{2010.6, L'N', L'S', L"33\u00B0 30' 36.0'' N"},
        PositionCase{-1105.446, L'E', L'W', L"18\u00B0 25' 26.8'' W"},
        PositionCase{0.0, L'N', L'S', L"0\u00B0 0' 0.0'' N"},
        PositionCase{0.0, L'E', L'W', L"0\u00B0 0' 0.0'' E"},
        // Within the first arc-minute south or west the sign of the value gives the letter.
        PositionCase{-0.5, L'N', L'S', L"0\u00B0 0' 30.0'' S"},
        PositionCase{-0.5, L'E', L'W', L"0\u00B0 0' 30.0'' W"},
        PositionCase{0.5, L'E', L'W', L"0\u00B0 0' 30.0'' E"},
        PositionCase{-0.0001, L'N', L'S', L"0\u00B0 0' 0.0'' S"},
        // Negative zero is the equator itself, not a hemisphere.
        PositionCase{-0.0, L'N', L'S', L"0\u00B0 0' 0.0'' N"},
        PositionCase{-59.99, L'N', L'S', L"0\u00B0 59' 59.4'' S"},
        // Seconds that round to 60.0 carry into the minutes...
        PositionCase{10.9993333, L'N', L'S', L"0\u00B0 11' 0.0'' N"},
        PositionCase{-0.9995, L'E', L'W', L"0\u00B0 1' 0.0'' W"},
        // ...and 60 minutes into the degrees.
        PositionCase{2939.9995, L'N', L'S', L"49\u00B0 0' 0.0'' N"},
        PositionCase{-10799.9999, L'E', L'W', L"180\u00B0 0' 0.0'' W"},
        // Just below the carry: 59.94 seconds stay 59.9.
        PositionCase{2927.999, L'N', L'S', L"48\u00B0 47' 59.9'' N"},
        PositionCase{2887.038, L'N', L'S', L"48\u00B0 7' 2.3'' N"},
        PositionCase{-10800.0, L'E', L'W', L"180\u00B0 0' 0.0'' W"},
        // Not a position at all: shown as zero rather than converted with undefined results.
        PositionCase{std::numeric_limits<double>::quiet_NaN(), L'N', L'S', L"0\u00B0 0' 0.0'' N"},
        PositionCase{std::numeric_limits<double>::infinity(), L'E', L'W', L"0\u00B0 0' 0.0'' E"}));

// Readings of a live fix; without one the plates show no values (below).
DashboardReadings LiveFix()
{
    DashboardReadings r;
    r.fixQuality = 1;
    r.sourceState = SourceState::Fix;
    return r;
}

TEST(PlateTexts, LatitudeAndLongitudeUseTheirLetters)
{
    DashboardReadings r = LiveFix();
    r.latMinutes = -2010.6;
    r.lonMinutes = 1105.446;
    EXPECT_EQ(LatitudeText(r), L"33\u00B0 30' 36.0'' S");
    EXPECT_EQ(LongitudeText(r), L"18\u00B0 25' 26.8'' E");
}

TEST(PlateTexts, HeadingRoundsToOneDecimal)
{
    DashboardReadings r = LiveFix();
    const struct {
        double heading;
        const wchar_t* expected;
    } cases[] = {{0.0, L"0.0\u00B0"}, {359.96, L"360.0\u00B0"}, {123.44, L"123.4\u00B0"}};
    for (const auto& c : cases) {
        r.heading = c.heading;
        EXPECT_EQ(HeadingText(r), c.expected) << "heading " << c.heading;
    }
}

TEST(PlateTexts, HugeHeadingIsPrintedWhole)
{
    DashboardReadings r = LiveFix();
    r.heading = 1e300;
    const std::wstring text = HeadingText(r);
    ASSERT_GT(text.size(), 300u);
    EXPECT_EQ(text.substr(text.size() - 3), L".0\u00B0");
}

TEST(PlateTexts, SpeedAndAltitudeFollowTheUnitChoice)
{
    DashboardReadings r = LiveFix();
    r.speedKmh = 12.34;
    r.speedMph = 7.669;
    r.altitudeM = 456.74;
    r.altitudeFt = 1498.5;
    const struct {
        DisplayUnits units;
        const wchar_t* speed;
        const wchar_t* altitude;
    } cases[] = {
        {DisplayUnits::Metric, L"12.3 km/h", L"456.7 m"},
        // The imperial unit letter is a bare f.
        {DisplayUnits::Imperial, L"7.7 mph", L"1498.5 f"},
        // Knots back through the factor the km/h came in by; altitude in feet, as cgps.
        {DisplayUnits::Nautical, L"6.7 kn", L"1498.5 f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedText(r, c.units), c.speed);
        EXPECT_EQ(AltitudeText(r, c.units), c.altitude);
    }
}

TEST(PlateTexts, KnotsAreTheReceiversOwnNotTheTrueKnotsOfTheKmh)
{
    DashboardReadings r = LiveFix();
    r.speedKmh = 100.0 * KNOTS_TO_KMH; // a receiver's 100 kn; 1852 m knots would read 100.1
    EXPECT_EQ(SpeedText(r, DisplayUnits::Nautical), L"100.0 kn");
    EXPECT_DOUBLE_EQ(SpeedInUnits(r, DisplayUnits::Nautical), 100.0);
}

TEST(PlateTexts, SatellitesPutTheUsedCountFirst)
{
    DashboardReadings r = LiveFix();
    r.satsUsed = 5;
    r.satsInView = 9;
    EXPECT_EQ(SatellitesText(r), L"5/9 Sats");
}

// Without a live fix the plates read no values, whatever the readings hold (the last fix's,
// zeros, or values that are not numbers), in each unit; the satellites plate still counts.
TEST(PlateTexts, WithoutALiveFixShowDashesInEachPlatesLayout)
{
    struct Case {
        const char* what;
        std::int32_t fixQuality;
        double value;
    };
    const Case cases[] = {
        {"zeros", 0, 0.0},
        {"the last fix's values", 0, 2887.038},
        {"a negative quality", -1, -1105.446},
        {"not a number", 0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DashboardReadings r;
        r.fixQuality = c.fixQuality;
        r.sourceState = SourceState::NoFix;
        r.latMinutes = r.lonMinutes = r.heading = c.value;
        r.speedKmh = r.speedMph = r.altitudeM = r.altitudeFt = c.value;
        r.satsUsed = 0;
        r.satsInView = 9;
        EXPECT_EQ(LatitudeText(r), L"--\u00B0 --' --.-'' N");
        EXPECT_EQ(LongitudeText(r), L"--\u00B0 --' --.-'' E");
        EXPECT_EQ(HeadingText(r), L"--.-\u00B0");
        EXPECT_EQ(SpeedText(r, DisplayUnits::Metric), L"-- km/h");
        EXPECT_EQ(SpeedText(r, DisplayUnits::Imperial), L"-- mph");
        EXPECT_EQ(SpeedText(r, DisplayUnits::Nautical), L"-- kn");
        EXPECT_EQ(AltitudeText(r, DisplayUnits::Metric), L"-- m");
        EXPECT_EQ(AltitudeText(r, DisplayUnits::Imperial), L"-- f");
        EXPECT_EQ(AltitudeText(r, DisplayUnits::Nautical), L"-- f");
        EXPECT_EQ(SatellitesText(r), L"0/9 Sats");
    }
}

// The first live fix brings the values back, zeros included.
TEST(PlateTexts, ALiveFixOfZerosIsAReading)
{
    DashboardReadings r = LiveFix();
    EXPECT_EQ(LatitudeText(r), L"0\u00B0 0' 0.0'' N");
    EXPECT_EQ(HeadingText(r), L"0.0\u00B0");
    EXPECT_EQ(SpeedText(r, DisplayUnits::Metric), L"0.0 km/h");
    EXPECT_EQ(AltitudeText(r, DisplayUnits::Imperial), L"0.0 f");
}

} // namespace
