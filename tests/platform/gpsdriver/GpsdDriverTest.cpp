// The driver layer and the driver-mode receiver against a real gpsd reading a
// pseudo-terminal: position, satellites and used marks from the stream; gpsd
// stopped mid-run reads as zeros; a restarted gpsd is picked up.
#include "core/Units.h"
#include "gps/CGpsReceiver.h"
#include "platform/gpsdriver/GpsdBackend.h"
#include "platform/gpsdriver/GpsdSession.h"
#include "platform/sim/SimulatedChip.h"
#include "tests/support/GpsdProcess.h"
#include "tests/platform/gpsdriver/NmeaEpochFeeder.h"
#include "tests/platform/gpsdriver/StderrCapture.h"
#include "tests/support/SatelliteInfoPrint.h"
#include "tests/support/TestDevice.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

GPS_POSITION Query(GpsDeviceHandle handle, std::uint32_t* status = nullptr)
{
    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    const std::uint32_t result = GPSGetPosition(handle, &position, DRIVER_MAXIMUM_AGE_MS, 0);
    if (status)
        *status = result;
    return position;
}

TEST(GpsdAddressTest, AnInvalidAddressFailsTheOpen)
{
    struct AddressCase {
        std::string host, port;
    };
    const AddressCase cases[] = {
        {"", "2947"}, {"127.0.0.1", ""}, {"127.0.0.1", "12ab"}, {"127.0.0.1", "0"},
        {"127.0.0.1", "65536"}, {"127.0.0.1", "-1"}, {"127.0.0.1", " 2947"}, {"127.0.0.1", "123456"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.host + ":" + c.port);
        GpsdDriverBackend backend(GpsdAddress{c.host, c.port});
        GPSSetLastError(0);
        EXPECT_EQ(backend.OpenDevice(nullptr, nullptr, nullptr, 0), nullptr);
        EXPECT_EQ(GPSGetLastError(), GPS_ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(IsValidGpsdAddress({"127.0.0.1", "65535"}));
    EXPECT_TRUE(IsValidGpsdAddress({"localhost", "1"}));
}

TEST(GpsdAddressTest, TheReceiverReportsAnInvalidProfileAddress)
{
    TestDevice device;
    device.profile.gpsdHost = "";
    device.Apply();
    CGpsReceiver receiver;
    EXPECT_EQ(receiver.Open(), HresultFromWin32(GPS_ERROR_INVALID_PARAMETER));
    EXPECT_EQ(receiver.m_hGpsDevice, nullptr);
}

TEST(GpsdBackendTest, UnknownHandlesAndBadRecordsAreRefused)
{
    GpsdDriverBackend backend(GpsdAddress{"127.0.0.1", std::to_string(FreeLoopbackPort())});
    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    int notAHandle = 0;
    EXPECT_EQ(backend.GetPosition(&notAHandle, &position, 1000, 0), GPS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(backend.CloseDevice(nullptr), GPS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(GPSGetLastError(), GPS_ERROR_INVALID_HANDLE);

    GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    position.dwSize = 300;
    EXPECT_EQ(backend.GetPosition(handle, &position, 1000, 0), GPS_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(backend.GetPosition(handle, nullptr, 1000, 0), GPS_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
    // Closed: the handle is no longer known.
    position.dwSize = sizeof position;
    EXPECT_EQ(backend.GetPosition(handle, &position, 1000, 0), GPS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_INVALID_HANDLE);
}

class GpsdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        device.profile.gpsdHost = "127.0.0.1";
        device.profile.gpsdPort = port;
        device.Apply();
        gpsd = std::make_unique<GpsdProcess>(device.Root(), port, chip.SlavePath());
    }

    // Drops what piled up in the terminal while no gpsd read it.
    void FlushChipLine() { tcflush(chip.Master(), TCIOFLUSH); }

    TestDevice device;
    std::uint16_t port = 0;
    TestPseudoTerminal chip{TestPseudoTerminal::SlaveMode::Raw};
    std::unique_ptr<GpsdProcess> gpsd;
};

TEST_F(GpsdTest, WithoutGpsdTheDeviceOpensAndReadsNothingUntilGpsdStarts)
{
    GpsDeviceHandle handle = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    std::uint32_t status = 99;
    GPS_POSITION position = Query(handle, &status);
    EXPECT_EQ(status, GPS_ERROR_SUCCESS);
    EXPECT_EQ(position.dwValidFields, 0u);

    // gpsd started after the dashboard is picked up.
    NmeaEpochFeeder feeder(chip);
    ASSERT_TRUE(gpsd->Start());
    EXPECT_TRUE(Eventually([&] { return (Query(handle).dwValidFields & GPS_VALID_LATITUDE) != 0; }));
    const GPS_POSITION fix = Query(handle);
    EXPECT_NEAR(fix.dblLatitude, 48.1173, 1e-6);
    EXPECT_NEAR(fix.dblLongitude, 11.516666667, 1e-6);
    EXPECT_EQ(fix.FixQuality, GPS_FIX_QUALITY_GPS);
    EXPECT_EQ(fix.FixType, GPS_FIX_3D);
    EXPECT_NEAR(fix.flAltitudeWRTSeaLevel, 545.4, 1e-3);
    EXPECT_NEAR(fix.flAltitudeWRTEllipsoid, 592.3, 1e-3);
    EXPECT_NEAR(fix.flSpeed, 10.0, 0.01); // knots, from gpsd's metres a second
    EXPECT_NEAR(fix.flHeading, 84.4, 1e-3);
    EXPECT_EQ(fix.stUTCTime.wHour, 12);

    // Closing stops the connection promptly.
    auto closed = std::async(std::launch::async, [&] { return GPSCloseDevice(handle); });
    ASSERT_EQ(closed.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(closed.get(), GPS_ERROR_SUCCESS);
}

TEST_F(GpsdTest, DriverModeRefreshFollowsGpsdThroughAStopAndARestart)
{
    NmeaEpochFeeder feeder(chip);
    ASSERT_TRUE(gpsd->Start());

    CGpsReceiver receiver;
    ASSERT_FALSE(receiver.m_bSerialMode);
    ASSERT_EQ(receiver.Open(), S_OK);

    const auto hasFix = [&] {
        receiver.Refresh();
        return receiver.m_dLatitude != 0.0 && receiver.GetSatellitesInView() == 11;
    };
    ASSERT_TRUE(Eventually(hasFix));
    EXPECT_NEAR(receiver.m_dLatitude, 48.1173, 1e-6);
    EXPECT_NEAR(receiver.m_dLongitude, 11.516666667, 1e-6);
    EXPECT_NEAR(receiver.GetAltitude(), 545.4, 1e-3);
    EXPECT_NEAR(receiver.GetSpeedKmh(), 18.5325, 0.02);
    EXPECT_NEAR(receiver.GetHeading(), 84.4, 1e-3);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 8);
    EXPECT_EQ(receiver.GetFixQuality(), 1);

    std::vector<SatelliteInfo> rows = receiver.SatelliteTable(); // a copy under the table's lock
    std::sort(rows.begin(), rows.end(), [](const SatelliteInfo& a, const SatelliteInfo& b) { return a.prn < b.prn; });
    const auto gps = GpsdGpsRow;
    const std::vector<SatelliteInfo> expected = {
        gps(2, 51, 62, 43, 1), gps(4, 19, 159, 41, 1), gps(5, 6, 289, 38, 1), gps(7, 79, 48, 42, 1),
        gps(8, 4, 58, 36, 0), gps(9, 23, 313, 42, 1), gps(10, 7, 189, 0, 0), gps(15, 12, 41, 42, 1),
        gps(26, 36, 256, 42, 1), gps(27, 27, 138, 42, 1), gps(29, 2, 117, 0, 0),
    };
    EXPECT_EQ(rows, expected);

    // gpsd goes away mid-run: the readings fall to zero, the sky goes with them.
    gpsd->Stop();
    EXPECT_TRUE(Eventually([&] {
        EXPECT_EQ(receiver.Refresh(), S_OK);
        return receiver.m_dLatitude == 0.0 && receiver.GetSatellitesInView() == 0;
    }));
    EXPECT_EQ(receiver.GetSatellitesUsed(), 0);
    EXPECT_EQ(receiver.GetSpeedKmh(), 0.0);
    EXPECT_EQ(receiver.GetFixQuality(), 0);
    EXPECT_EQ(receiver.m_nInView, 0);
    EXPECT_EQ(receiver.GetSourceStatus().state, SourceState::NoSource);

    // gpsd comes back on the same address: the receiver picks it up by itself.
    FlushChipLine();
    ASSERT_TRUE(gpsd->Start());
    EXPECT_TRUE(Eventually(hasFix));
    EXPECT_NEAR(receiver.m_dLatitude, 48.1173, 1e-6);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 8);

    EXPECT_EQ(receiver.Close(), S_OK);
}

TEST_F(GpsdTest, AReceiverThatFallsSilentShowsNoFixWithinFiveSecondsAndRecovers)
{
    auto feeder = std::make_unique<NmeaEpochFeeder>(chip);
    ASSERT_TRUE(gpsd->Start());
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    const auto hasFix = [&] {
        receiver.Refresh();
        return receiver.m_dLatitude != 0.0 && receiver.GetFixQuality() > 0;
    };
    ASSERT_TRUE(Eventually(hasFix));

    // The chip stops sending; its line stays open, so gpsd keeps its last fix.
    feeder.reset();
    EXPECT_TRUE(Eventually(
        [&] {
            EXPECT_EQ(receiver.Refresh(), S_OK);
            return receiver.m_dLatitude == 0.0 && receiver.GetFixQuality() == 0
                && receiver.GetSatellitesInView() == 0;
        },
        5s))
        << "a receiver silent for 5 s still showed a fix";
    EXPECT_EQ(receiver.GetSpeedKmh(), 0.0);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 0);

    // It sends again: the fix comes back on the same connection.
    feeder = std::make_unique<NmeaEpochFeeder>(chip);
    EXPECT_TRUE(Eventually(hasFix));
    EXPECT_NEAR(receiver.m_dLatitude, 48.1173, 1e-6);
    EXPECT_EQ(receiver.Close(), S_OK);
}

TEST_F(GpsdTest, ANamedDeviceSelectsOneReceiverOfSeveral)
{
    TestPseudoTerminal second{TestPseudoTerminal::SlaveMode::Raw};
    GpsdProcess both(device.Root(), port, std::vector<std::string>{chip.SlavePath(), second.SlavePath()});
    NmeaEpochFeeder first(chip, 200ms, "4807.038");   // 48.1173 N
    NmeaEpochFeeder other(second, 200ms, "3330.000"); // 33.5 N
    ASSERT_TRUE(both.Start());

    struct SelectCase {
        const char* name;
        std::string device;
        double latitude;
    };
    const SelectCase cases[] = {
        {"the first receiver", chip.SlavePath(), 48.1173},
        {"the second receiver", second.SlavePath(), 33.5},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        GpsdDriverBackend backend(GpsdAddress{"127.0.0.1", std::to_string(port), c.device});
        GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
        ASSERT_NE(handle, nullptr);
        const auto latitude = [&] {
            GPS_POSITION position{};
            position.dwVersion = GPS_VERSION_1;
            position.dwSize = sizeof position;
            backend.GetPosition(handle, &position, DRIVER_MAXIMUM_AGE_MS, 0);
            return (position.dwValidFields & GPS_VALID_LATITUDE) ? position.dblLatitude : 0.0;
        };
        EXPECT_TRUE(Eventually([&] { return latitude() != 0.0; }));
        // Both receivers report five times a second: a second of queries sees
        // several reports of each, and only the named one's may show.
        for (int i = 0; i < 50; ++i) {
            EXPECT_NEAR(latitude(), c.latitude, 1e-6);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
    }
}

TEST_F(GpsdTest, TheSessionSaysOnceWhenItWaitsConnectsAndLosesGpsd)
{
    StderrCapture captured(device.Root() / "stderr.txt");
    const std::string where = "127.0.0.1:" + std::to_string(port);
    const std::string waiting = "kelvane: waiting for gpsd at " + where;
    const std::string connected = "kelvane: connected to gpsd at " + where;
    const std::string lost = "kelvane: connection to gpsd at " + where + " lost, retrying";

    GpsdDriverBackend backend(GpsdAddress{"127.0.0.1", std::to_string(port), ""});
    GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    // Several attempts go by without gpsd: one notice.
    std::this_thread::sleep_for(GpsdSession::RECONNECT_DELAY * 5);
    EXPECT_EQ(captured.Count(waiting), 1);
    EXPECT_EQ(captured.Count(connected), 0);

    NmeaEpochFeeder feeder(chip);
    ASSERT_TRUE(gpsd->Start());
    ASSERT_TRUE(Eventually([&] { return backend.IsConnected(handle); }));
    EXPECT_EQ(captured.Count(connected), 1);

    gpsd->Stop();
    ASSERT_TRUE(Eventually([&] { return !backend.IsConnected(handle); }));
    std::this_thread::sleep_for(GpsdSession::RECONNECT_DELAY * 5);
    EXPECT_EQ(captured.Count(lost), 1) << "one notice for the loss, none per retry";
    EXPECT_EQ(captured.Count(waiting), 1);

    FlushChipLine();
    ASSERT_TRUE(gpsd->Start());
    ASSERT_TRUE(Eventually([&] { return backend.IsConnected(handle); }));
    EXPECT_EQ(captured.Count(connected), 2);
    EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
    // A close is no loss.
    EXPECT_EQ(captured.Count(lost), 1);
}

} // namespace

// The simulated chip (a car on a loop, one epoch a second) through gpsd: every
// refresh shows a position, speed and satellite table the chip actually sent.
TEST(GpsdSimulatedChipTest, DriverModeRefreshShowsWhatTheChipSent)
{
    constexpr std::int64_t START = 1766400000; // 2025-12-22 10:40:00 UTC
    SimulatedChip::Options options;
    options.startUnixTime = START;
    options.seed = 7;
    SimulatedChip chip(options);
    ASSERT_TRUE(chip.Start());

    // The same generator again gives the epochs the chip sends, for the expected values.
    struct Epoch {
        SimulatedFix fix;
        std::vector<SimulatedSatellite> satellites;
    };
    std::vector<Epoch> epochs;
    NmeaGenerator generator(START, options.seed);
    for (int i = 0; i < 120; ++i) {
        generator.NextEpoch();
        epochs.push_back({generator.Fix(), generator.Satellites()});
    }

    TestDevice device;
    device.profile.gpsdPort = FreeLoopbackPort();
    device.Apply();
    GpsdProcess gpsd(device.Root(), device.profile.gpsdPort, chip.SlavePath());
    ASSERT_TRUE(gpsd.Start());

    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);

    int checkedTicks = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (checkedTicks < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(receiver.Refresh(), S_OK);
        // Until gpsd has a 3D fix (after the first epochs) there is no altitude yet.
        if (receiver.m_dLatitude == 0.0 || receiver.GetAltitude() == 0.0 || receiver.m_nInView == 0)
            continue;
        // While the car stands, the position repeats and only the altitude's jitter
        // tells the epochs apart.
        const auto sent = std::find_if(epochs.begin(), epochs.end(), [&](const Epoch& e) {
            return std::abs(e.fix.latitude - receiver.m_dLatitude) < 2e-6
                && std::abs(e.fix.longitude - receiver.m_dLongitude) < 2e-6
                && std::abs(e.fix.altitudeM - receiver.GetAltitude()) < 0.06;
        });
        ASSERT_NE(sent, epochs.end()) << "a fix the chip never sent: " << receiver.m_dLatitude << ", "
                                      << receiver.m_dLongitude << ", " << receiver.GetAltitude() << " m";
        // The chip's km/h went out as knots (of 1.852 km); they come back times 1.85325.
        EXPECT_NEAR(receiver.GetSpeedKmh(), sent->fix.speedKmh / 1.852 * KNOTS_TO_KMH, 0.1);
        EXPECT_EQ(receiver.GetSatellitesUsed(), sent->fix.satellitesUsed);

        // The satellite table is from an epoch close to the position's (gpsd reports
        // the sky and the fix separately): same PRNs, geometry and used marks.
        std::vector<SatelliteInfo> rows = receiver.SatelliteTable();
        std::sort(rows.begin(), rows.end(), [](const SatelliteInfo& a, const SatelliteInfo& b) { return a.prn < b.prn; });
        bool matched = false;
        for (auto e = std::max(epochs.begin(), sent - 2); e != epochs.end() && e <= sent + 2 && !matched; ++e) {
            std::vector<SatelliteInfo> expected;
            for (const SimulatedSatellite& s : e->satellites)
                expected.push_back(GpsdGpsRow(s.prn, s.elevation, s.azimuth, std::max(s.snr, 0), s.used ? 1 : 0));
            std::sort(expected.begin(), expected.end(), [](const SatelliteInfo& a, const SatelliteInfo& b) { return a.prn < b.prn; });
            matched = rows == expected;
        }
        EXPECT_TRUE(matched) << ::testing::PrintToString(rows);
        ++checkedTicks;
        std::this_thread::sleep_for(700ms);
    }
    EXPECT_EQ(checkedTicks, 3);
    EXPECT_EQ(receiver.Close(), S_OK);
}
