// A gpsd, or anything answering on its port, that reports values no receiver could
// give: the driver leaves each such field invalid, a position out of range takes
// the fix with it, and the sane values of the same report still show.
#include "platform/gpsdriver/GpsdBackend.h"
#include "tests/support/LoopbackServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
constexpr std::uint32_t ALTITUDES = GPS_VALID_ALTITUDE_WRT_ELLIPSOID | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
constexpr std::uint32_t SANE_VALID = GPS_VALID_UTC_TIME | POSITION | ALTITUDES | GPS_VALID_SPEED | GPS_VALID_HEADING;

// A TPV report as gpsd 3.22 writes it, with `values` in place of the sane ones
// where they name the same member.
std::string Tpv(const std::string& values)
{
    std::string report = R"({"class":"TPV","device":"/dev/ttyS0","mode":3,"time":"2026-12-22T06:40:55.000Z",)";
    if (values.find("\"lat\"") == std::string::npos)
        report += R"("lat":48.5183,)";
    if (values.find("\"lon\"") == std::string::npos)
        report += R"("lon":9.0579,)";
    if (values.find("\"altHAE\"") == std::string::npos)
        report += R"("altHAE":369.3,)";
    if (values.find("\"altMSL\"") == std::string::npos)
        report += R"("altMSL":321.4,)";
    if (values.find("\"track\"") == std::string::npos)
        report += R"("track":59.7,)";
    if (values.find("\"speed\"") == std::string::npos)
        report += R"("speed":1.5,)";
    report += values.empty() ? R"("climb":0.0)" : values;
    return report + "}";
}

// The record the driver gives once the stand-in's report has arrived, told by a
// flag the report sets; without it after a generous wait, the last record read.
GPS_POSITION RecordOnceReported(const std::string& report, std::uint32_t arrived)
{
    // Greets as gpsd does, then sends the report ten times a second, whatever the client says.
    StandInGpsd gpsd([&report](int client, const std::atomic<bool>& ending) {
        if (!loopback::SendAll(client, GPSD_VERSION))
            return;
        while (loopback::SendAll(client, report + "\r\n") && StandInGpsd::Pause(ending, 100ms)) {
        }
    });
    GpsdDriverBackend backend(GpsdAddress{"127.0.0.1", std::to_string(gpsd.Port())});
    GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
    EXPECT_NE(handle, nullptr);
    GPS_POSITION record{};
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    do {
        record = {};
        record.dwVersion = GPS_VERSION_1;
        record.dwSize = sizeof record;
        EXPECT_EQ(backend.GetPosition(handle, &record, 3000, 0), GPS_ERROR_SUCCESS);
        if (record.dwValidFields & arrived)
            break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
    return record;
}

struct ReportCase {
    const char* values;      // what the stand-in sends in place of the sane values
    std::uint32_t invalid;   // the flags that must be clear
    bool fix;                // the lamp
};

const ReportCase REPORT_CASES[] = {
    {"", 0, true}, // the sane report itself
    {R"("lat":91,"lon":-181)", POSITION, false},
    {R"("lat":1e308)", POSITION, false},
    {R"("lon":180.5)", POSITION, false},
    {R"("altHAE":1e39,"altMSL":1e39)", ALTITUDES, true},
    {R"("altMSL":-1500)", GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, true},
    {R"("speed":3.4e38)", GPS_VALID_SPEED, true},
    {R"("speed":1e30)", GPS_VALID_SPEED, true},
    {R"("speed":-5)", GPS_VALID_SPEED, true},
    {R"("track":1e300)", GPS_VALID_HEADING, true},
};

TEST(GpsdImpossibleValuesTest, EachImpossibleValueIsNoReadingAndTheRestStillShows)
{
    for (const ReportCase& c : REPORT_CASES) {
        const std::string report = Tpv(c.values);
        SCOPED_TRACE(report);
        // Every report carries its time: once that is there, the report has been taken in.
        const GPS_POSITION record = RecordOnceReported(report, GPS_VALID_UTC_TIME);
        EXPECT_EQ(record.dwValidFields, SANE_VALID & ~c.invalid);
        EXPECT_EQ(record.FixQuality, c.fix ? GPS_FIX_QUALITY_GPS : GPS_FIX_QUALITY_UNKNOWN);
        if (record.dwValidFields & GPS_VALID_LATITUDE) {
            EXPECT_DOUBLE_EQ(record.dblLatitude, 48.5183);
            EXPECT_DOUBLE_EQ(record.dblLongitude, 9.0579);
        }
        if (record.dwValidFields & GPS_VALID_SPEED) {
            EXPECT_NEAR(record.flSpeed, 1.5 * 3600 / 1852, 1e-4);
        }
        if (record.dwValidFields & GPS_VALID_HEADING) {
            EXPECT_FLOAT_EQ(record.flHeading, 59.7f);
        }
        if (record.dwValidFields & GPS_VALID_ALTITUDE_WRT_SEA_LEVEL) {
            EXPECT_FLOAT_EQ(record.flAltitudeWRTSeaLevel, 321.4f);
        }
    }
}

// A track behind north or past a turn is brought into [0, 360).
TEST(GpsdImpossibleValuesTest, ATrackIsShownWithinOneTurn)
{
    const GPS_POSITION record = RecordOnceReported(Tpv(R"("track":-90)"), GPS_VALID_HEADING);
    ASSERT_TRUE(record.dwValidFields & GPS_VALID_HEADING);
    EXPECT_FLOAT_EQ(record.flHeading, 270.0f);
    EXPECT_EQ(record.FixQuality, GPS_FIX_QUALITY_GPS);
}

} // namespace
