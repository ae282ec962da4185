// Which of gpsd's reports a query sees: each part only while younger than the
// maximum age, nothing of a device gpsd reports deactivated, and with a device
// named only that receiver's reports. Reports are gpsd's own JSON, read by libgps.
#include "platform/gpsdriver/GpsdReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = GpsdReports::Clock;

const std::string TPV_A = R"({"class":"TPV","device":"/dev/ttyA","mode":3,"time":"2026-12-22T06:40:55.000Z",)"
                          R"("lat":48.5183,"lon":9.0579,"altHAE":369.3,"altMSL":321.4,"track":59.7,"speed":1.5})";
const std::string TPV_B = R"({"class":"TPV","device":"/dev/ttyB","mode":3,"time":"2026-12-22T06:40:55.000Z",)"
                          R"("lat":-33.5,"lon":18.25})";
const std::string SKY_A = R"({"class":"SKY","device":"/dev/ttyA","hdop":0.9,"satellites":[)"
                          R"({"PRN":2,"el":56.0,"az":39.0,"ss":47.0,"used":true},)"
                          R"({"PRN":5,"el":10.0,"az":200.0,"ss":30.0,"used":false}]})";
const std::string DEVICE_A_OFF = R"({"class":"DEVICE","path":"/dev/ttyA","activated":0})";
const std::string DEVICE_B_OFF = R"({"class":"DEVICE","path":"/dev/ttyB","activated":0})";
const std::string DEVICE_A_ON = R"({"class":"DEVICE","path":"/dev/ttyA","driver":"NMEA0183",)"
                                R"("activated":"2026-12-22T06:40:54.550Z","bps":4800})";

// One connection's decoding state, fed report by report as gps_read would.
class ReportStream {
public:
    ReportStream() : m_data(std::make_unique<gps_data_t>()) { std::memset(m_data.get(), 0, sizeof *m_data); }

    // Decodes one report into `reports`, clearing the set bits first as the session does.
    void Feed(GpsdReports& reports, const std::string& json, Clock::time_point at)
    {
        std::string text = json;
        m_data->set = 0;
        EXPECT_EQ(gps_unpack(text.data(), m_data.get()), 0) << json;
        reports.Absorb(*m_data, json, at);
    }

private:
    std::unique_ptr<gps_data_t> m_data;
};

GPS_POSITION Filled(const GpsdReports& reports, Clock::time_point now, std::chrono::milliseconds maxAge = 3000ms)
{
    GPS_POSITION record{};
    record.dwVersion = GPS_VERSION_1;
    record.dwSize = sizeof record;
    record.dwValidFields = 0xFFFFFFFFu; // whatever a caller left there is replaced
    reports.Fill(record, now, maxAge);
    return record;
}

constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;

TEST(GpsdReportsTest, EachPartCountsUntilItIsOlderThanTheMaximumAge)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports reports;
    EXPECT_EQ(Filled(reports, t0).dwValidFields, 0u) << "nothing received yet";

    stream.Feed(reports, TPV_A, t0);
    stream.Feed(reports, SKY_A, t0 + 1000ms);
    struct AgeCase {
        const char* name;
        std::chrono::milliseconds after;
        bool fix, sky;
    };
    const AgeCase cases[] = {
        {"both fresh", 500ms, true, true},
        {"fix exactly at the maximum age", 3000ms, true, true},
        {"fix just over it, sky still young", 3001ms, false, true},
        {"both over it", 4001ms, false, false},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GPS_POSITION record = Filled(reports, t0 + c.after);
        EXPECT_EQ((record.dwValidFields & POSITION) == POSITION, c.fix);
        EXPECT_EQ((record.dwValidFields & GPS_VALID_SATELLITES_IN_VIEW) != 0, c.sky);
        EXPECT_EQ(record.FixQuality, c.fix ? GPS_FIX_QUALITY_GPS : GPS_FIX_QUALITY_UNKNOWN);
        if (c.fix) {
            EXPECT_DOUBLE_EQ(record.dblLatitude, 48.5183);
        }
        if (c.sky) {
            EXPECT_EQ(record.dwSatellitesInView, 2u);
            EXPECT_EQ(record.dwSatelliteCount, 1u);
        }
    }
    // The old maximum age kept a stopped receiver's fix for minutes.
    EXPECT_NE(Filled(reports, t0 + 60s, 500000ms).dwValidFields & POSITION, 0u);

    // A sky report after the fix does not make the fix younger.
    stream.Feed(reports, SKY_A, t0 + 3500ms);
    const GPS_POSITION later = Filled(reports, t0 + 3600ms);
    EXPECT_EQ(later.dwValidFields & POSITION, 0u);
    EXPECT_NE(later.dwValidFields & GPS_VALID_SATELLITES_IN_VIEW, 0u);
    // A new fix report counts again.
    stream.Feed(reports, TPV_A, t0 + 3700ms);
    EXPECT_EQ(Filled(reports, t0 + 3800ms).dwValidFields & POSITION, POSITION);
}

TEST(GpsdReportsTest, ADeactivatedDeviceHasNoFix)
{
    struct DeviceCase {
        const char* name;
        std::string followed;     // the session's device; empty: every receiver
        std::string deviceReport; // what gpsd says next
        bool fixKept;
    };
    const DeviceCase cases[] = {
        {"the receiver of the fix deactivated", "", DEVICE_A_OFF, false},
        {"the followed receiver deactivated", "/dev/ttyA", DEVICE_A_OFF, false},
        {"another receiver deactivated", "", DEVICE_B_OFF, true},
        {"another receiver deactivated, one followed", "/dev/ttyA", DEVICE_B_OFF, true},
        {"the receiver activated (again)", "", DEVICE_A_ON, true},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point t0 = Clock::now();
        ReportStream stream;
        GpsdReports reports(c.followed);
        stream.Feed(reports, TPV_A, t0);
        stream.Feed(reports, SKY_A, t0);
        stream.Feed(reports, c.deviceReport, t0 + 10ms);
        const GPS_POSITION record = Filled(reports, t0 + 20ms);
        EXPECT_EQ((record.dwValidFields & POSITION) == POSITION, c.fixKept);
        EXPECT_EQ((record.dwValidFields & GPS_VALID_SATELLITES_IN_VIEW) != 0, c.fixKept);
    }
}

TEST(GpsdReportsTest, AFollowedDeviceIgnoresTheReportsOfOthers)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports followingA("/dev/ttyA");
    GpsdReports followingAll;
    ReportStream other;
    for (const std::string& json : {TPV_A, TPV_B}) {
        stream.Feed(followingA, json, t0);
        other.Feed(followingAll, json, t0);
    }
    EXPECT_DOUBLE_EQ(Filled(followingA, t0).dblLatitude, 48.5183);
    // Without a device gpsd's reports of every receiver count, the latest winning.
    EXPECT_DOUBLE_EQ(Filled(followingAll, t0).dblLatitude, -33.5);
}

TEST(GpsdReportsTest, AForgottenConnectionReportsNothing)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports reports;
    stream.Feed(reports, TPV_A, t0);
    stream.Feed(reports, SKY_A, t0);
    reports.Forget();
    EXPECT_EQ(Filled(reports, t0).dwValidFields, 0u);
}

} // namespace
