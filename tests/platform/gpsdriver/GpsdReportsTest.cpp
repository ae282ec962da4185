// Which of gpsd's reports a query sees: each part only while younger than the
// maximum age, nothing of a device gpsd reports deactivated, and with a device
// named only that receiver's reports. Reports are gpsd's own JSON, read by libgps.
#include "platform/gpsdriver/GpsdReports.h"
#include "platform/gpsdriver/GpsdSatellites.h"
#include "tests/support/SatelliteInfoPrint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = GpsdReports::Clock;

// Sample reports shared by the tests, which feed them to a GpsdReports either decoded through
// libgps or as raw text, then query it at chosen instants. The two positions carry the same time
// and differ in latitude, 48.5183 against -33.5, so the latitude in a filled record shows which
// receiver's report was taken.
const std::string TPV_A = R"({"class":"TPV","device":"/dev/ttyA","mode":3,"time":"2026-12-22T06:40:55.000Z",)"
                          R"("lat":48.5183,"lon":9.0579,"altHAE":369.3,"altMSL":321.4,"track":59.7,"speed":1.5})";
const std::string TPV_B = R"({"class":"TPV","device":"/dev/ttyB","mode":3,"time":"2026-12-22T06:40:55.000Z",)"
                          R"("lat":-33.5,"lon":18.25})";
// One of the two satellites is used, so a record filled from this has 2 in view and a count of 1;
// mixing up the two numbers would show.
const std::string SKY_A = R"({"class":"SKY","device":"/dev/ttyA","hdop":0.9,"satellites":[)"
                          R"({"PRN":2,"el":56.0,"az":39.0,"ss":47.0,"used":true},)"
                          R"({"PRN":5,"el":10.0,"az":200.0,"ss":30.0,"used":false}]})";
// A deactivation carries the number 0 in `activated`, whereas DEVICE_A_ON below has a time string
// there, so the same member arrives in two JSON types.
const std::string DEVICE_A_OFF = R"({"class":"DEVICE","path":"/dev/ttyA","activated":0})";
const std::string DEVICE_B_OFF = R"({"class":"DEVICE","path":"/dev/ttyB","activated":0})";
const std::string DEVICE_A_ON = R"({"class":"DEVICE","path":"/dev/ttyA","driver":"NMEA0183",)"
                                R"("activated":"2026-12-22T06:40:54.550Z","bps":4800})";

// One connection's decoding state, fed report by report as gps_read would.
class ReportStream {
public:
    // The structure outlives each report because a connection keeps one decoding state; zeroing
    // every byte gives each stream the same known start.
    ReportStream() : m_data(std::make_unique<gps_data_t>()) { std::memset(m_data.get(), 0, sizeof *m_data); }

    // Decodes one report into `reports`, clearing the set bits first as the session does.
    void Feed(GpsdReports& reports, const std::string& json, Clock::time_point at)
    {
        // The decoder gets a mutable copy, so a shared sample cannot be altered by parsing, while
        // Absorb receives the untouched text next to the decoded data.
        std::string text = json;
        m_data->set = 0;
        // A nonzero result means the sample itself did not parse. The check does not stop the
        // test, so the report is printed and the later expectations still run.
        EXPECT_EQ(gps_unpack(text.data(), m_data.get()), 0) << json;
        reports.Absorb(*m_data, json, at);
    }

private:
    std::unique_ptr<gps_data_t> m_data;
};

// Takes the instant as an argument, so tests move through time by arithmetic on a time point and
// never sleep. The default of 3000 ms is the maximum age that the boundary values in the tests
// below are worked out from.
GPS_POSITION Filled(const GpsdReports& reports, Clock::time_point now, std::chrono::milliseconds maxAge = 3000ms)
{
    GPS_POSITION record{};
    // The GPS API expects the caller to state the version and size of the record it hands in, so
    // both are set before Fill sees it.
    record.dwVersion = GPS_VERSION_1;
    record.dwSize = sizeof record;
    record.dwValidFields = 0xFFFFFFFFu; // whatever a caller left there is replaced
    reports.Fill(record, now, maxAge);
    return record;
}

// Presence is mostly checked with `== POSITION`, which needs both bits; a plain nonzero check
// would also pass with a latitude and no longitude.
constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;

TEST(GpsdReportsTest, EachPartCountsUntilItIsOlderThanTheMaximumAge)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports reports;
    EXPECT_EQ(Filled(reports, t0).dwValidFields, 0u) << "nothing received yet";

    stream.Feed(reports, TPV_A, t0);
    // The sky arrives a second after the fix so that their ages differ and each can expire alone.
    stream.Feed(reports, SKY_A, t0 + 1000ms);
    struct AgeCase {
        const char* name;
        std::chrono::milliseconds after;
        bool fix, sky;
    };
    // Offsets count from the fix. At 3000 ms the fix is exactly 3000 ms old and still counts; at
    // 3001 ms it is gone while the sky is 2001 ms old; at 4001 ms the sky is 3001 ms old and gone
    // as well.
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
        // An expired fix must also take the quality back to unknown, not just clear the position
        // bits.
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
    // By now the fix is 3600 ms old and the sky only 100 ms, so a single shared arrival time for
    // both parts would fail here.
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
    // Both ways of following are covered: with an empty device any receiver's deactivation is
    // looked at, yet only that of the fix's own receiver may remove the fix. An activation must
    // not be taken for a deactivation.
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
        // The fix and sky are just 20 ms old here, far below the maximum age, so only the device
        // report can have removed them.
        const GPS_POSITION record = Filled(reports, t0 + 20ms);
        EXPECT_EQ((record.dwValidFields & POSITION) == POSITION, c.fixKept);
        // The sky shares the fate of the fix, since both came from /dev/ttyA.
        EXPECT_EQ((record.dwValidFields & GPS_VALID_SATELLITES_IN_VIEW) != 0, c.fixKept);
    }
}

TEST(GpsdReportsTest, AFollowedDeviceIgnoresTheReportsOfOthers)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports followingA("/dev/ttyA");
    GpsdReports followingAll;
    // Each GpsdReports gets a stream of its own, so what one decoder keeps from earlier reports
    // cannot reach the other.
    ReportStream other;
    // The order matters: B comes last, so the object following A passes only if it ignores B, and
    // the one following all passes only if the later report wins.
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
    // The query uses the arrival instant itself, so the age is zero and nothing but Forget can
    // account for the empty record.
    EXPECT_EQ(Filled(reports, t0).dwValidFields, 0u);
}

// gpsd's sky report of a multi-constellation receiver, its satellites in gpsd's order.
const std::string SKY_MIXED = R"({"class":"SKY","device":"/dev/ttyA","satellites":[)"
    R"({"PRN":1,"el":53.0,"az":279.0,"ss":36.0,"used":true,"gnssid":0,"svid":1},)"
    R"({"PRN":66,"el":37.0,"az":78.0,"ss":26.0,"used":false,"gnssid":6,"svid":2},)"
    R"({"PRN":67,"el":62.0,"az":359.6,"ss":24.0,"used":true,"gnssid":6,"svid":3},)"
    R"({"PRN":133,"el":30.0,"az":200.0,"ss":40.0,"used":false,"gnssid":1,"svid":133},)"
    R"({"PRN":311,"el":-2.0,"az":10.0,"ss":-1.0,"used":true,"gnssid":2,"svid":11},)"
    R"({"PRN":205,"el":20.0,"az":5.0,"ss":30.0,"used":false,"gnssid":3,"svid":5},)"
    R"({"PRN":194,"el":70.0,"az":100.0,"ss":44.0,"used":true,"gnssid":5,"svid":2},)"
    R"({"PRN":7,"el":10.0,"az":10.0,"ss":20.0,"used":false,"gnssid":4,"svid":7},)"
    R"({"PRN":403,"el":15.0,"az":15.0,"ss":25.0,"used":false,"gnssid":7,"svid":3},)"
    R"({"PRN":70,"el":11.0,"az":12.0,"ss":13.0,"used":false},)"
    R"({"PRN":0,"el":10.0,"az":10.0,"ss":20.0,"used":false,"gnssid":0,"svid":0}]})";

TEST(GpsdReportsTest, TheSatelliteListHoldsEverySatelliteWithItsSystem)
{
    const Clock::time_point t0 = Clock::now();
    ReportStream stream;
    GpsdReports reports;
    EXPECT_TRUE(reports.Satellites(t0, 3000ms).empty()) << "no sky report yet";
    // Eleven satellites go in and nine are expected back: PRN 7 is left out for its gnssid 4, and
    // the last one for its PRN of 0.
    stream.Feed(reports, SKY_MIXED, t0);
    // Used ones first, then the others, each in gpsd's order; no IMES, nothing without a PRN;
    // a satellite without gnssid:svid takes its system from its PRN's range.
    const std::vector<SatelliteInfo> expected = {
        {1, 53, 279, 36, 1, GnssSystem::GPS, 1},      {67, 62, 0, 24, 1, GnssSystem::GLONASS, 3},
        {311, 0, 10, 0, 1, GnssSystem::Galileo, 11},  {194, 70, 100, 44, 1, GnssSystem::QZSS, 2},
        {66, 37, 78, 26, 0, GnssSystem::GLONASS, 2},  {133, 30, 200, 40, 0, GnssSystem::SBAS, 133},
        {205, 20, 5, 30, 0, GnssSystem::BeiDou, 5},   {403, 15, 15, 25, 0, GnssSystem::NavIC, 3},
        {70, 11, 12, 13, 0, GnssSystem::GLONASS, 6},
    };
    // The values are whole numbers within range: azimuth 359.6 rounds to 360 and wraps to 0, and
    // elevation -2 and signal -1 become 0. PRN 70 came without gnssid and svid, so it gets GLONASS
    // and 70 - 64 = 6. The age limit is inclusive here too.
    EXPECT_EQ(reports.Satellites(t0 + 3000ms, 3000ms), expected);
    EXPECT_TRUE(reports.Satellites(t0 + 3001ms, 3000ms).empty()) << "a stale sky is no sky";
    // The record keeps its own rules (its 12 entries, IMES among them).
    const GPS_POSITION record = Filled(reports, t0);
    // Ten of the eleven count here, because only the one with PRN 0 is dropped; the four used ones
    // are PRN 1, 67, 311 and 194.
    EXPECT_EQ(record.dwSatellitesInView, 10u);
    EXPECT_EQ(record.dwSatelliteCount, 4u);

    stream.Feed(reports, DEVICE_A_OFF, t0 + 10ms);
    EXPECT_TRUE(reports.Satellites(t0 + 20ms, 3000ms).empty()) << "a deactivated receiver's sky";
    // A new sky is fed before Forget so that there is something to drop; without it the list would
    // still be empty from the deactivation and the last check would prove nothing.
    stream.Feed(reports, SKY_MIXED, t0 + 30ms);
    reports.Forget();
    EXPECT_TRUE(reports.Satellites(t0 + 40ms, 3000ms).empty()) << "a forgotten connection's sky";
}

TEST(GpsdReportsTest, SatellitesWithoutANumberWithinTheirSystemAreNumberedByPrn)
{
    struct PrnCase {
        int prn;
        GnssSystem system;
        int svid;
    };
    // Mostly the edges of the PRN ranges. The number within the system is the PRN less the range's
    // offset: 65 - 64 = 1 for GLONASS, 193 - 192 = 1 for QZSS, 336 - 300 = 36 for Galileo, 437 -
    // 400 = 37 for BeiDou. SBAS goes the other way for low numbers, 33 + 87 = 120, and keeps 120
    // to 158 as they are. A PRN outside these ranges, such as 500, is reported as GPS under its
    // own number.
    const PrnCase cases[] = {
        {1, GnssSystem::GPS, 1},         {32, GnssSystem::GPS, 32},        {33, GnssSystem::SBAS, 120},
        {64, GnssSystem::SBAS, 151},     {65, GnssSystem::GLONASS, 1},     {96, GnssSystem::GLONASS, 32},
        {120, GnssSystem::SBAS, 120},    {158, GnssSystem::SBAS, 158},     {193, GnssSystem::QZSS, 1},
        {201, GnssSystem::BeiDou, 1},    {301, GnssSystem::Galileo, 1},    {336, GnssSystem::Galileo, 36},
        {401, GnssSystem::BeiDou, 1},    {437, GnssSystem::BeiDou, 37},    {500, GnssSystem::GPS, 500},
    };
    for (const PrnCase& c : cases) {
        SCOPED_TRACE(c.prn);
        // Value initialization leaves gnssid and svid at zero, which is what makes the conversion
        // fall back on the PRN.
        satellite_t satellite{};
        satellite.PRN = static_cast<short>(c.prn);
        const std::optional<SatelliteInfo> s = GpsdSatellite(satellite);
        // This has to be an ASSERT: it ends the test before the lines below dereference an empty
        // optional.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->gnss, c.system);
        EXPECT_EQ(s->svid, c.svid);
    }
}

TEST(GpsdReportsTest, TheAgesAndReceiversFollowTheReports)
{
    // Mode 1 is gpsd's value for no fix, so this counts as a position report but not as a fix.
    const std::string NO_FIX = R"({"class":"TPV","device":"/dev/ttyA","mode":1})";
    const std::string DEVICES_AB = R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyA"},)"
                                   R"({"class":"DEVICE","path":"/dev/ttyB"}]})";
    const std::string DEVICES_NONE = R"({"class":"DEVICES","devices":[]})";
    const Clock::time_point t0 = Clock::now();
    // Returns a fresh state on each call, so no value of an earlier query can linger and pass a
    // later check.
    const auto ages = [](const GpsdReports& r, Clock::time_point at) {
        GpsSourceState state;
        r.Ages(state, at);
        return state;
    };

    ReportStream stream;
    GpsdReports all;
    GpsdReports onlyA("/dev/ttyA");
    GpsSourceState state = ages(all, t0);
    // -1 stands for unknown and differs from 0, which means gpsd has listed its devices and none
    // is active.
    EXPECT_EQ(state.receivers, -1) << "unknown until gpsd lists its devices";
    EXPECT_EQ(state.fixAgeMs, -1);
    EXPECT_EQ(state.reportAgeMs, -1);
    EXPECT_EQ(state.skyAgeMs, -1);

    ReportStream streamA;
    for (const std::string& json : {DEVICES_AB}) {
        stream.Feed(all, json, t0);
        streamA.Feed(onlyA, json, t0);
    }
    EXPECT_EQ(ages(all, t0).receivers, 2);
    // With a device named, only that receiver is counted, although the list held two.
    EXPECT_EQ(ages(onlyA, t0).receivers, 1);

    stream.Feed(all, TPV_A, t0 + 100ms);
    stream.Feed(all, SKY_A, t0 + 200ms);
    stream.Feed(all, NO_FIX, t0 + 300ms);
    // Each age runs from its own arrival: 1000 - 100 = 900 for the fix, 1000 - 300 = 700 for the
    // report without one, 1000 - 200 = 800 for the sky. A report without a fix therefore leaves
    // the fix age running.
    state = ages(all, t0 + 1000ms);
    EXPECT_EQ(state.fixAgeMs, 900) << "the last report with a fix";
    EXPECT_EQ(state.reportAgeMs, 700) << "the last position report of any mode";
    EXPECT_EQ(state.skyAgeMs, 800);

    struct DeviceCase {
        const char* name;
        std::string report;
        int all, onlyA;
    };
    // The cases build on one another, since both objects live across the loop; reordering them
    // changes the expected counts. Counting all receivers goes 2, 1, 0, 1, 0, while the object
    // following A stays at 1 when B goes.
    const DeviceCase cases[] = {
        {"B deactivated", DEVICE_B_OFF, 1, 1},
        {"A deactivated", DEVICE_A_OFF, 0, 0},
        {"A activated again", DEVICE_A_ON, 1, 1},
        {"a new list without devices", DEVICES_NONE, 0, 0},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        stream.Feed(all, c.report, t0 + 2000ms);
        streamA.Feed(onlyA, c.report, t0 + 2000ms);
        EXPECT_EQ(ages(all, t0 + 2000ms).receivers, c.all);
        EXPECT_EQ(ages(onlyA, t0 + 2000ms).receivers, c.onlyA);
    }
    // Without the deactivation the age would be 2000 - 100 = 1900. Activating A again does not
    // bring its old fix back.
    EXPECT_EQ(ages(all, t0 + 2000ms).fixAgeMs, -1) << "the fix of a deactivated receiver";
    all.Forget();
    // Forgetting returns the count to unknown, not to the 0 that the empty list had left.
    EXPECT_EQ(ages(all, t0 + 2000ms).receivers, -1);
}

} // namespace

namespace {

// What every query of the reports says at `now`.
struct Seen {
    GPS_POSITION record;
    std::vector<SatelliteInfo> satellites;
    GpsSourceState state;
};

Seen SeenAt(GpsdReports& reports, Clock::time_point now)
{
    // The record takes Filled's default of 3000 ms, so the satellites must be asked with the same
    // limit for the two to agree on when a sky is stale.
    Seen seen{Filled(reports, now), reports.Satellites(now, 3000ms), {}};
    reports.Ages(seen.state, now);
    return seen;
}

const std::string TPV_A_MOVED = R"({"class":"TPV","device":"/dev/ttyA","mode":3,"time":"2026-12-22T06:40:56.000Z",)"
                                R"("lat":48.6,"lon":9.1})";
const std::string TPV_A_NO_FIX = R"({"class":"TPV","device":"/dev/ttyA","mode":1,"time":"2026-12-22T06:40:57.000Z"})";
const std::string SKY_A_ONE = R"({"class":"SKY","device":"/dev/ttyA","hdop":1.5,"satellites":[)"
                              R"({"PRN":7,"el":40.0,"az":90.0,"ss":35.0,"used":true}]})";
const std::string DEVICES_AB = R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyA"},)"
                               R"({"class":"DEVICE","path":"/dev/ttyB"}]})";
// Not JSON at all, for the check that such a line does not count as an answer.
const std::string OVER_THE_TOP = "not a report";

} // namespace

// Reports taken in as text and decoded at the query say what decoding each one on arrival
// says: the newest position and sky of each device, aged from their arrival, a fix replaced
// unread still the last fix, and a deactivation after what came before it.
TEST(GpsdReportsTest, ReportsDecodedAtTheQueryAgreeWithReportsDecodedOnArrival)
{
    struct Line {
        // Points at the samples, which have static storage and so outlive the cases.
        const std::string* json;
        std::chrono::milliseconds at;
    };
    struct SequenceCase {
        const char* name;
        std::string device;
        std::vector<Line> lines;
    };
    // The sequences aim at reports overwritten before anyone reads them. In "a position without a
    // fix after one with it", a query 2500 ms after the start must still see a fix age of 2500
    // beside a report age of 1500, so the replaced fix cannot simply be thrown away.
    const SequenceCase cases[] = {
        {"one position and one sky", "", {{&TPV_A, 0ms}, {&SKY_A, 100ms}}},
        {"a newer position replaces an older one", "", {{&TPV_A, 0ms}, {&TPV_A_MOVED, 900ms}}},
        {"a position without a fix after one with it", "", {{&TPV_A, 0ms}, {&TPV_A_NO_FIX, 1000ms}}},
        {"two without a fix after one with it", "",
         {{&TPV_A, 0ms}, {&TPV_A_NO_FIX, 1000ms}, {&TPV_A_NO_FIX, 2000ms}}},
        {"a newer sky replaces an older one", "", {{&SKY_A, 0ms}, {&SKY_A_ONE, 500ms}}},
        {"a deactivation after a position and a sky", "",
         {{&DEVICES_AB, 0ms}, {&TPV_A, 100ms}, {&SKY_A, 200ms}, {&DEVICE_A_OFF, 300ms}}},
        {"a position after a deactivation", "", {{&TPV_A, 0ms}, {&DEVICE_A_OFF, 100ms}, {&TPV_A_MOVED, 200ms}}},
        {"another device's deactivation", "", {{&DEVICES_AB, 0ms}, {&TPV_A, 100ms}, {&DEVICE_B_OFF, 200ms}}},
        {"two devices, the older position last", "", {{&TPV_B, 0ms}, {&TPV_A, 100ms}, {&TPV_B, 200ms}}},
        {"two devices, one followed", "/dev/ttyA", {{&TPV_A, 0ms}, {&TPV_B, 100ms}, {&SKY_A, 200ms}}},
        {"the followed device's fix replaced unread", "/dev/ttyA",
         {{&TPV_A, 0ms}, {&TPV_B, 100ms}, {&TPV_A_NO_FIX, 200ms}}},
        {"a device list, then an activation", "", {{&DEVICES_AB, 0ms}, {&DEVICE_A_ON, 50ms}, {&TPV_A, 100ms}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point t0 = Clock::now();
        ReportStream stream;
        GpsdReports onArrival(c.device);
        GpsdReports atQuery(c.device);
        for (const Line& line : c.lines) {
            stream.Feed(onArrival, *line.json, t0 + line.at);
            // The text path also gets a trailing carriage return, as gpsd ends its lines with CR
            // LF; the result must not depend on it.
            atQuery.Receive(*line.json + "\r", t0 + line.at);
        }
        // Settling just once, after the last line, leaves every earlier report unread when its
        // successor arrives, which is the situation under test. The ages still have to come from
        // the times given to Receive.
        atQuery.Settle();
        // At 2500 ms every report is within the maximum age. At 3150 ms those that arrived at 0 or
        // 100 ms have expired, being 3150 and 3050 ms old, while one from 200 ms is 2950 ms old
        // and still counts.
        for (const std::chrono::milliseconds later : {2500ms, 3150ms}) {
            SCOPED_TRACE(later.count());
            const Seen expected = SeenAt(onArrival, t0 + later);
            const Seen seen = SeenAt(atQuery, t0 + later);
            // Comparing bytes covers every field of the record, including ones no other check
            // names, and demands bit-identical doubles.
            EXPECT_EQ(std::memcmp(&seen.record, &expected.record, sizeof seen.record), 0);
            EXPECT_EQ(seen.satellites, expected.satellites);
            EXPECT_EQ(seen.state.fixAgeMs, expected.state.fixAgeMs);
            EXPECT_EQ(seen.state.reportAgeMs, expected.state.reportAgeMs);
            EXPECT_EQ(seen.state.skyAgeMs, expected.state.skyAgeMs);
            EXPECT_EQ(seen.state.receivers, expected.state.receivers);
        }
    }
}

// Which lines answer a watch (and so make gpsd reachable): not a greeting, nor a line that is
// no report.
TEST(GpsdReportsTest, TheLinesThatAnswerAWatch)
{
    const std::string VERSION = R"({"class":"VERSION","release":"3.22","proto_major":3,"proto_minor":14})";
    const std::string WATCH = R"({"class":"WATCH","enable":true,"json":true})";
    // An answer with empty arrays still shows that gpsd responds, so it counts even though it
    // brings no report.
    const std::string POLL_EMPTY = R"({"class":"POLL","time":"2026-12-24T22:06:30.000Z","active":0,"tpv":[],"sky":[]})";
    const struct {
        const std::string* json;
        bool answers;
    } cases[] = {
        {&VERSION, false}, {&WATCH, true},       {&DEVICES_AB, true}, {&DEVICE_A_ON, true}, {&DEVICE_A_OFF, true},
        {&TPV_A, true},    {&SKY_A, true},       {&OVER_THE_TOP, false}, {&POLL_EMPTY, true},
    };
    for (const auto& c : cases) {
        // A new object for each line, so the result depends on that line alone and not on what
        // came before.
        GpsdReports reports;
        EXPECT_EQ(reports.Receive(*c.json, Clock::now()), c.answers) << *c.json;
    }
}

TEST(GpsdReportsTest, GpsdTimesAreReadAsUtcMilliseconds)
{
    // Fractions may have any length or be missing: .5 is 500 ms, and .912345 is cut to 912 ms.
    // Year 2000 has a 29 February and 2001 has none, so the day is checked against the month and
    // year. The milliseconds exceed 32 bits, hence the 64-bit type.
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"1970-01-01T00:00:01Z", 1000},
        {"2026-12-24T22:06:29.031Z", 1798149989031LL},
        {"2000-02-29T12:00:00.5Z", 951825600500LL},
        {"2034-11-01T12:00:03.912345Z", 2045995203912LL},
        {"1999-12-31T23:59:60.000Z", 946684800000LL}, // a leap second reads as the next
        {"2001-02-29T00:00:00.000Z", std::nullopt},  // no such day
        {"2026-13-01T00:00:00.000Z", std::nullopt},
        {"2026-12-24T24:00:00.000Z", std::nullopt},
        {"2026-12-24T22:06:29.000", std::nullopt},   // no zone
        {"2026-12-24 22:06:29.000Z", std::nullopt},
        {"2026-12-24T22:06:29.0x0Z", std::nullopt},
        {"2026-12-24T22:06Z", std::nullopt},
        {"", std::nullopt},
        {"garbage garbage garbage", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals keeps a rejected text apart from the valid time 0 in the first case.
        EXPECT_EQ(GpsdTimeMs(c.text), c.ms);
    }
}

namespace {

// gpsd's answer to ?POLL; with one device's position and sky, at gpsd's time `polled`.
std::string PollAnswer(const std::string& polled, const std::string& tpv, const std::string& sky)
{
    // The parts are spliced in as plain text, so a case can pass in a garbled time. The GST array
    // between the two makes the reader step over an array it has no use for.
    return R"({"class":"POLL","time":")" + polled + R"(","active":1,"tpv":[)" + tpv + R"(],"gst":[)"
        + R"({"class":"GST","device":"/dev/ttyA"}],"sky":[)" + sky + "]}";
}

std::string PolledTpv(const std::string& time, double latitude = 10.5, const std::string& device = "/dev/ttyA")
{
    std::string tpv = R"({"class":"TPV","device":")" + device + R"(","mode":3,)";
    // An empty time leaves the member out altogether, which is a different input from a time that
    // cannot be read.
    if (!time.empty())
        tpv += R"("time":")" + time + R"(",)";
    return tpv + R"("lat":)" + std::to_string(latitude) + R"(,"lon":20.25,"altMSL":100.0,"speed":1.0})";
}

std::string PolledSky(const std::string& device = "/dev/ttyA")
{
    // Has no time of its own, so in a poll its age has to come from the position beside it.
    return R"({"class":"SKY","device":")" + device + R"(","hdop":0.9,"satellites":[)"
           R"({"PRN":2,"el":56.0,"az":39.0,"ss":47.0,"used":true},)"
           R"({"PRN":5,"el":10.0,"az":200.0,"ss":30.0,"used":false}]})";
}
const std::string POLLED_SKY = PolledSky();
// Its own time is 10 s before the poll's, so it is judged by that and not by the position.
const std::string POLLED_SKY_OLD_TIME = R"({"class":"SKY","device":"/dev/ttyA","time":"2026-12-24T22:06:20.000Z",)"
                                        R"("satellites":[{"PRN":2,"el":56.0,"az":39.0,"ss":47.0,"used":true}]})";

} // namespace

// A poll's answer stands for reports sent when gpsd's own times say: taken aged so, and
// only when at most the maximum age old by those times; anything else of it is left out.
TEST(GpsdReportsTest, APollsReportsCountFromWhenGpsdSaysTheyWereSent)
{
    const std::string POLLED = "2026-12-24T22:06:30.000Z";
    struct PollCase {
        const char* name;
        std::string answer;
        std::int64_t fixAgeMs; // -1: the position is left out
        std::int64_t skyAgeMs; // -1: the sky is left out
    };
    // The age is the poll's time less the report's: 30.000 - 29.000 s gives 1000 ms, and 26.999
    // gives 3001 ms, just too old. A report later than the poll would have a negative age and is
    // left out. A sky without a time goes with its position, so it is dropped whenever the
    // position is.
    const PollCase cases[] = {
        {"a fix 1 s old", PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:29.000Z"), POLLED_SKY), 1000, 1000},
        {"a fix exactly at the maximum age", PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:27.000Z"), POLLED_SKY),
         3000, 3000},
        {"a fix just over it", PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:26.999Z"), POLLED_SKY), -1, -1},
        {"the fix of a receiver that lost it an hour ago",
         PollAnswer(POLLED, PolledTpv("2026-12-24T21:06:30.000Z"), POLLED_SKY), -1, -1},
        {"a fix after gpsd's time (the clocks disagree)",
         PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:31.000Z"), POLLED_SKY), -1, -1},
        {"a fix without a time", PollAnswer(POLLED, PolledTpv(""), POLLED_SKY), -1, -1},
        {"a fix with a garbled time", PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:xx.000Z"), POLLED_SKY), -1, -1},
        // Neither a brace nor a bracket (nor an escaped quote) in a string ends an object or the array.
        {"a device path with braces, brackets and a quote",
         PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:29.000Z", 10.5, R"(/dev/a}]{[\"b)"),
                    PolledSky(R"(/dev/a}]{[\"b)")),
         1000, 1000},
        {"a sky with an old time of its own",
         PollAnswer(POLLED, PolledTpv("2026-12-24T22:06:29.500Z"), POLLED_SKY_OLD_TIME), 500, -1},
        {"a poll with a garbled time", PollAnswer("yesterday", PolledTpv("2026-12-24T22:06:29.000Z"), POLLED_SKY),
         -1, -1},
        {"a poll without a time",
         R"({"class":"POLL","active":1,"tpv":[)" + PolledTpv("2026-12-24T22:06:29.000Z") + "]}", -1, -1},
        {"an array that never ends",
         R"({"class":"POLL","time":")" + POLLED + R"(","tpv":[)" + PolledTpv("2026-12-24T22:06:29.000Z"), -1, -1},
        {"an object that never ends",
         R"({"class":"POLL","time":")" + POLLED + R"(","tpv":[{"class":"TPV","time":"2026-12-24T22:06:29.000Z")",
         -1, -1},
        {"no arrays", R"({"class":"POLL","time":")" + POLLED + R"("})", -1, -1},
        {"something other than reports in the arrays",
         R"({"class":"POLL","time":")" + POLLED + R"(","tpv":[1,"x",{"class":"SKY"}],"sky":[{}]})", -1, -1},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point t0 = Clock::now();
        GpsdReports reports;
        // The line answers the watch even when nothing in it is usable, so the result is true for
        // every case.
        EXPECT_TRUE(reports.Receive(c.answer, t0));
        reports.Settle();
        const Seen seen = SeenAt(reports, t0);
        // Both ages match because each usable position in these cases has mode 3 and so is also a
        // fix.
        EXPECT_EQ(seen.state.reportAgeMs, c.fixAgeMs);
        EXPECT_EQ(seen.state.fixAgeMs, c.fixAgeMs);
        EXPECT_EQ(seen.state.skyAgeMs, c.skyAgeMs);
        EXPECT_EQ((seen.record.dwValidFields & POSITION) == POSITION, c.fixAgeMs >= 0);
        EXPECT_EQ(seen.satellites.empty(), c.skyAgeMs < 0);
        if (c.fixAgeMs >= 0) {
            EXPECT_DOUBLE_EQ(seen.record.dblLatitude, 10.5);
            // Aged from then: gone once older than the maximum age.
            const auto expiry = t0 + 3000ms - std::chrono::milliseconds(c.fixAgeMs);
            // A fix already 1000 ms old at t0 lasts until t0 + 2000 ms and is gone at 2001 ms; one
            // that was 3000 ms old is valid at t0 itself and gone 1 ms later. Aging from arrival
            // would keep it too long.
            EXPECT_NE(Filled(reports, expiry).dwValidFields & POSITION, 0u);
            EXPECT_EQ(Filled(reports, expiry + 1ms).dwValidFields & POSITION, 0u);
        }
    }
}

// A poll's answer is older than any live report: it never replaces one, whether still held
// or decoded already, while a device with no report yet takes it.
TEST(GpsdReportsTest, APollNeverReplacesALiveReport)
{
    const std::string answer
        = PollAnswer("2026-12-24T22:06:30.000Z", PolledTpv("2026-12-24T22:06:29.000Z", 10.5), POLLED_SKY);
    // The live report can be in two places when the poll arrives, still held as text or already
    // decoded, and both have to win over the poll.
    for (const bool settledFirst : {false, true}) {
        SCOPED_TRACE(settledFirst ? "the live report decoded" : "the live report held");
        const Clock::time_point t0 = Clock::now();
        GpsdReports reports;
        reports.Receive(TPV_A, t0);
        if (settledFirst)
            reports.Settle();
        // Arrives after the live report, so a rule of latest arrival wins would wrongly take the
        // poll's latitude of 10.5.
        reports.Receive(answer, t0 + 10ms);
        reports.Settle();
        const Seen seen = SeenAt(reports, t0 + 20ms);
        EXPECT_DOUBLE_EQ(seen.record.dblLatitude, 48.5183) << "the live position";
        // 20 ms is the live report's age; the poll's position would show 1010.
        EXPECT_EQ(seen.state.reportAgeMs, 20);
        // The device had sent no sky: the poll's is taken, aged like its position.
        EXPECT_EQ(seen.state.skyAgeMs, 1010);
        // The poll's sky is accepted although its position was turned down, so the two parts are
        // decided separately.
        EXPECT_EQ(seen.satellites.size(), 2u);
    }
    // A live report after the poll replaces the poll's.
    const Clock::time_point t0 = Clock::now();
    GpsdReports reports;
    // The reverse order: the poll's position is held first, and the later live report has to
    // displace it before anything is decoded.
    reports.Receive(answer, t0);
    reports.Receive(TPV_A, t0 + 100ms);
    reports.Settle();
    EXPECT_DOUBLE_EQ(Filled(reports, t0 + 100ms).dblLatitude, 48.5183);
}
