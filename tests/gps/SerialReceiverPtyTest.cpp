// Serial mode for real: the COM scan over pseudo-terminals mapped in the
// device profile, the reader thread decoding what the test writes, and the
// refresh turning it into the fix and the satellite table.
#include "tests/gps/ReceiverTestSupport.h"
#include "tests/gps/SerialPtySupport.h"
#include "tests/support/TestPseudoTerminal.h"
#include "tests/support/Captures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SerialCapture.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A GGA sentence placing the receiver at latitude `minutes` minutes north
// of 48 degrees, so each port can be told apart by what it delivers.
std::string GgaAt(int minutes, int used = 8)
{
    char line[128];
    std::snprintf(line, sizeof line, "$GPGGA,123519,48%02d.000,N,01131.000,E,1,%02d,0.9,545.4,M,46.9,M,,*47\r\n",
                  minutes, used);
    return line;
}

class SerialPtyTest : public ::testing::Test {
protected:
    TestPseudoTerminal& Map(const std::string& comName)
    {
        auto& pty = ptys[comName];
        pty = std::make_unique<TestPseudoTerminal>(TestPseudoTerminal::SlaveMode::Raw);
        device.profile.portMap[comName] = pty->SlavePath();
        device.Apply();
        return *pty;
    }

    TestDevice device{SERIAL_HANDSET};
    std::map<std::string, std::unique_ptr<TestPseudoTerminal>> ptys;
};

TEST_F(SerialPtyTest, TheScanTakesTheFirstPortThatOpens)
{
    struct ScanCase {
        const char* name;
        std::vector<std::string> mapped;
        std::vector<std::string> heldElsewhere;
        HRESULT status;
        std::string chosen; // empty: none
    };
    const ScanCase cases[] = {
        {"COM4: comes first", {"COM1:", "COM6:", "COM4:"}, {}, S_OK, "COM4:"},
        {"COM4: held by another program: COM6: next", {"COM4:", "COM6:", "COM1:"}, {"COM4:"}, S_OK, "COM6:"},
        {"scan order past COM6:", {"COM9:", "COM2:"}, {}, S_OK, "COM2:"},
        {"every mapped port held", {"COM4:", "COM6:"}, {"COM4:", "COM6:"}, E_FAIL, ""},
        {"no port at all", {}, {}, E_FAIL, ""},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        ptys.clear();
        device.profile.portMap.clear();
        device.profile.portMap["COM5:"] = (device.Root() / "no-such-device").string();
        device.Apply();
        int minutes = 1;
        std::map<std::string, int> minutesOf;
        for (const std::string& com : c.mapped) {
            Map(com);
            minutesOf[com] = minutes++;
        }
        std::vector<int> holders;
        for (const std::string& com : c.heldElsewhere) {
            int fd = open(ptys[com]->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
            holders.push_back(fd);
        }

        CGpsReceiver receiver;
        ASSERT_TRUE(receiver.m_bSerialMode);
        EXPECT_EQ(receiver.Open(), c.status);
        if (!c.chosen.empty()) {
            for (auto& [com, pty] : ptys)
                ASSERT_NO_THROW(pty->Write("\r\n" + GgaAt(minutesOf[com])));
            const double expected = 48.0 + minutesOf[c.chosen] / 60.0;
            EXPECT_TRUE(RefreshUntil(receiver, [&] { return receiver.m_dLatitude != 0.0; }));
            EXPECT_NEAR(receiver.m_dLatitude, expected, 1e-9);
            EXPECT_EQ(receiver.Close(), S_OK);
        }
        for (int fd : holders)
            close(fd);
    }
}

const char* const EPOCH_ONE =
    "\r\n"
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"
    "$GPGSA,A,3,07,02,26,,,,,,,,,,2.5,1.3,2.1*39\r\n"
    "$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71\r\n"
    "$GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,10,07,189,00*7E\r\n"
    "$GPGSV,3,3,11,05,06,289,38,08,04,058,36,29,02,117,*4D\r\n";

const std::vector<SatelliteInfo> EPOCH_ONE_ROWS = {
    {7, 79, 48, 42, 1}, {2, 51, 62, 43, 1}, {26, 36, 256, 42, 1}, {27, 27, 138, 42, 0}, {9, 23, 313, 42, 0},
    {4, 19, 159, 41, 0}, {15, 12, 41, 42, 0}, {5, 6, 289, 38, 0}, {8, 4, 58, 36, 0},
};

TEST_F(SerialPtyTest, ARefreshAfterSentencesGivesTheReadingsAndRows)
{
    TestPseudoTerminal& chip = Map("COM4:");
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    ASSERT_NO_THROW(chip.Write(EPOCH_ONE));
    // The GSA comes before the group, so it marks the rows of the refresh after the group.
    ASSERT_TRUE(RefreshUntil(receiver, [&] { return receiver.SatelliteTable() == EPOCH_ONE_ROWS; }))
        << ::testing::PrintToString(receiver.SatelliteTable());
    EXPECT_NEAR(receiver.m_dLatitude, 48.1173, 1e-9);
    EXPECT_NEAR(receiver.m_dLongitude, 11.516666666666667, 1e-9);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 8);
    EXPECT_EQ(receiver.GetSatellitesInView(), 11);
    EXPECT_EQ(receiver.GetFixQuality(), 1);
    EXPECT_DOUBLE_EQ(receiver.GetAltitude(), 545.4);
    EXPECT_DOUBLE_EQ(receiver.GetSpeedKmh(), 10.2);
    EXPECT_DOUBLE_EQ(receiver.GetHeading(), 54.7);

    // Closing stops the reader and zeroes its readings; the record keeps its values.
    EXPECT_EQ(receiver.Close(), S_OK);
    EXPECT_EQ(receiver.m_reader.m_dLatitude.load(), 0.0);
    EXPECT_NEAR(receiver.m_dLatitude, 48.1173, 1e-9);
    EXPECT_EQ(receiver.SatelliteTable(), EPOCH_ONE_ROWS);
}

// The dashboard asks for the first data often while it waits for it: the answer
// comes from the reader alone, without a refresh, and only from an open port.
TEST_F(SerialPtyTest, TheFirstDataIsTheReadersFirstDecodedSentence)
{
    {
        CGpsReceiver unopened;
        EXPECT_FALSE(unopened.HasFirstData());
    }
    TestPseudoTerminal& chip = Map("COM4:");
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    EXPECT_FALSE(receiver.HasFirstData());
    // Waits, without a refresh, until `done` holds or a generous limit passes.
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        return done();
    };
    // The first line, with no line feed before its '$', is not decoded: only the second.
    ASSERT_NO_THROW(chip.Write(GgaAt(7)));
    ASSERT_TRUE(waitFor([&] { return receiver.m_reader.m_nLinesEnded.load() >= 1; })) << "the reader took nothing";
    EXPECT_FALSE(receiver.HasFirstData());
    ASSERT_NO_THROW(chip.Write(GgaAt(7)));
    waitFor([&] { return receiver.HasFirstData(); });
    EXPECT_TRUE(receiver.HasFirstData());
    // Nothing was refreshed by asking.
    EXPECT_EQ(receiver.m_dLatitude, 0.0);
    EXPECT_EQ(receiver.Close(), S_OK);
    EXPECT_FALSE(receiver.HasFirstData());
}

// The chip stops in the middle of a GSV group (cable pulled, or a lost last
// message) while the reader keeps reading: the reader still holds its sentence
// lock, and the refresh must not freeze the dashboard waiting for it.
TEST_F(SerialPtyTest, AnUnfinishedGroupDoesNotBlockTheRefresh)
{
    TestPseudoTerminal& chip = Map("COM4:");
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    ASSERT_NO_THROW(chip.Write(EPOCH_ONE));
    ASSERT_TRUE(RefreshUntil(receiver, [&] { return receiver.SatelliteTable() == EPOCH_ONE_ROWS; }));

    // The first message of a new group, then a position: once the position is
    // decoded, the reader holds the lock for the group that never ends.
    ASSERT_NO_THROW(chip.Write("$GPGSV,3,1,09,12,73,067,33,30,67,271,38,14,44,267,33,31,28,136,26*75\r\n" + GgaAt(30, 5)));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (receiver.m_reader.m_nSatellitesUsed.load() != 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(receiver.m_reader.m_nSatellitesUsed.load(), 5);

    const std::string rest = "$GPGSV,3,2,09,29,27,200,26,02,25,101,27,27,23,137,28,04,21,055,37*78\r\n"
                             "$GPGSV,3,3,09,05,18,305,30*43\r\n";
    const auto start = std::chrono::steady_clock::now();
    auto refresh = std::async(std::launch::async, [&] { return receiver.Refresh(); });
    if (refresh.wait_for(5s) != std::future_status::ready) {
        chip.Write(rest); // let the blocked refresh finish before failing
        FAIL() << "the refresh waited for the unfinished group";
    }
    EXPECT_EQ(refresh.get(), S_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, READER_LOCK_WAIT - 5ms)
        << "the reader was expected to hold its lock";
    EXPECT_NEAR(receiver.m_dLatitude, 48.5, 1e-9);
    EXPECT_EQ(receiver.GetSatellitesInView(), 11);
    EXPECT_EQ(receiver.SatelliteTable(), EPOCH_ONE_ROWS);

    // The group completes: the next refresh shows it.
    ASSERT_NO_THROW(chip.Write(rest));
    ASSERT_TRUE(RefreshUntil(receiver, [&] { return receiver.GetSatellitesInView() == 9; }));
    EXPECT_EQ(receiver.m_nInView, 9);
    EXPECT_EQ(receiver.m_rgPrn[0], 12);
    EXPECT_EQ(receiver.m_rgPrn[8], 5);
    EXPECT_EQ(receiver.Close(), S_OK);
}

struct Shown {
    double latitude;
    std::int32_t used, inView, fixQuality;
    std::vector<SatelliteInfo> rows;
};

void ExpectShown(CGpsReceiver& receiver, const Shown& expected)
{
    EXPECT_NEAR(receiver.m_dLatitude, expected.latitude, 1e-9);
    EXPECT_EQ(receiver.GetSatellitesUsed(), expected.used);
    EXPECT_EQ(receiver.GetSatellitesInView(), expected.inView);
    EXPECT_EQ(receiver.GetFixQuality(), expected.fixQuality);
    EXPECT_EQ(receiver.SatelliteTable(), expected.rows);
}

const Shown EPOCH_ONE_SHOWN = {48.1173, 8, 11, 1, EPOCH_ONE_ROWS};
const Shown NO_FIX = {0.0, 0, 0, 0, {}};

// What goes wrong on a real serial line, through the real scan, reader and
// receiver: each case maps ports, may have another process hold some, lets
// the chip on the chosen port send `before`, then the fault, then `after`.
TEST_F(SerialPtyTest, FaultsOfASerialSource)
{
    enum class Fault {
        None,
        // The terminal's master is closed (a pulled cable): the first refresh
        // after the reader has ended shows no fix; then a new terminal at the
        // same mapped path gets `after` and is read again.
        PullAndReplug,
    };
    struct FaultCase {
        const char* name;
        std::vector<std::string> mapped;
        std::vector<std::string> heldByChild; // a child process has the slave open
        bool childHasMaster;                  // ...and the master: it is the line's far end
        std::string chosen;
        std::string before;
        Fault fault;
        std::string after;
        Shown shown;
    };
    const FaultCase cases[] = {
        {"a pulled cable gives no fix; the receiver plugged in again is read",
         {"COM4:"}, {}, false, "COM4:", EPOCH_ONE, Fault::PullAndReplug, EPOCH_ONE, EPOCH_ONE_SHOWN},
        {"a one-message group of 3 after an 11-satellite group gives 3 rows",
         {"COM4:"}, {}, false, "COM4:", EPOCH_ONE, Fault::None,
         "$GPGSA,A,3,12,30,,,,,,,,,,,2.5,1.3,2.1*39\r\n"
         "$GPGSV,1,1,03,12,73,067,33,30,67,271,38,14,44,267,33*75\r\n" + GgaAt(10, 3),
         {48.0 + 10 / 60.0, 3, 3, 1, {{12, 73, 67, 33, 1}, {30, 67, 271, 38, 1}, {14, 44, 267, 33, 0}}}},
        {"a group announcing 0 satellites empties the table",
         {"COM4:"}, {}, false, "COM4:", EPOCH_ONE, Fault::None,
         "$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n$GPGSV,1,1,00*79\r\n" + GgaAt(20, 0),
         {48.0 + 20 / 60.0, 0, 0, 0, {}}},
        {"a port another process has open is skipped for the next in scan order",
         {"COM4:", "COM6:"}, {"COM4:"}, false, "COM6:", "", Fault::None, EPOCH_ONE, EPOCH_ONE_SHOWN},
        {"every mapped port held by other processes: nothing is read",
         {"COM4:", "COM6:"}, {"COM4:", "COM6:"}, false, "", "", Fault::None, "", NO_FIX},
        {"a process holding the master too is the chip's side of the line, not a reader",
         {"COM4:", "COM6:"}, {"COM4:"}, true, "COM4:", "", Fault::None, EPOCH_ONE, EPOCH_ONE_SHOWN},
        {"a stream without GSV has at least its used satellites in view",
         {"COM4:"}, {}, false, "COM4:", "", Fault::None,
         "\r\n" + GgaAt(30, 8) + "$GPGSA,A,3,07,02,26,27,09,04,15,05,,,,,2.5,1.3,2.1*39\r\n",
         {48.5, 8, 8, 1, {}}},
    };
    // A fatal failure ends only its own case.
    const auto run = [&](const FaultCase& c) {
        device.profile.portMap.clear();
        std::map<std::string, std::unique_ptr<MappedPort>> ports;
        for (const std::string& com : c.mapped) {
            auto port = std::make_unique<MappedPort>(device.Root() / ("tty" + com.substr(0, com.size() - 1)));
            device.profile.portMap[com] = port->Path().string();
            ports[com] = std::move(port);
        }
        device.Apply();
        std::list<ChildProcess> holders; // each ended with the case
        for (const std::string& com : c.heldByChild) {
            // sleep with the slave as its standard output: it reads nothing,
            // locks nothing, and has the port open. With the master as its
            // error output it stands for a simulated chip in another program.
            TestPseudoTerminal& pty = ports[com]->Pty();
            ASSERT_TRUE(holders.emplace_back().Start({"sleep", "60"}, pty.Slave(),
                                                     c.childHasMaster ? pty.Master() : -1));
        }

        ASSERT_TRUE(InstallProgramFolder());
        const std::filesystem::path log = device.Root() / "Program Files" / "Wayfen" / "GPSdata.txt";
        std::filesystem::remove(log);
        auto owned = std::make_unique<CGpsReceiver>();
        CGpsReceiver& receiver = *owned;
        receiver.m_rescanInterval = 50ms;
        const HRESULT opened = receiver.Open();
        if (c.chosen.empty()) {
            EXPECT_EQ(opened, E_FAIL);
            return;
        }
        ASSERT_EQ(opened, S_OK);
        MappedPort& chip = *ports[c.chosen];
        // Every other mapped port sends a position of its own, so reading the
        // wrong port shows.
        for (auto& [com, port] : ports) {
            if (com != c.chosen)
                port->Pty().Write("\r\n" + GgaAt(45, 1));
        }
        if (!c.before.empty()) {
            ASSERT_TRUE(SendAndRefresh(receiver, chip.Pty(), c.before));
        }
        if (c.before == EPOCH_ONE) {
            ASSERT_EQ(receiver.SatelliteTable(), EPOCH_ONE_ROWS);
        }
        if (c.fault == Fault::PullAndReplug) {
            chip.Pull();
            ASSERT_TRUE(WaitUntilReaderEnds(receiver));
            receiver.Refresh();
            {
                SCOPED_TRACE("the first refresh after the reader ended");
                ExpectShown(receiver, NO_FIX);
            }
            chip.Plug();
        }
        ASSERT_TRUE(SendAndRefresh(receiver, chip.Pty(), c.after)) << "the port was not read";
        ExpectShown(receiver, c.shown);
        EXPECT_EQ(receiver.Close(), S_OK);

        // One sentence log across every opening, written once, at the end.
        EXPECT_FALSE(std::filesystem::exists(log));
        owned.reset();
        std::ifstream in(log, std::ios::binary);
        const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A line the pulled cable cut off is not a line.
        const auto lines = [](const std::string& bytes) { return bytes.substr(0, bytes.rfind('\r') + 1); };
        EXPECT_EQ(logged, c.fault == Fault::PullAndReplug ? lines(c.before) + lines(c.after) : lines(c.before + c.after));
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// The scan runs again no more often than every 5 s: a receiver plugged in
// again a moment after the last scan waits for the next one.
TEST_F(SerialPtyTest, TheScanRunsAgainAtMostEveryFiveSeconds)
{
    ASSERT_EQ(SERIAL_RESCAN_INTERVAL, 5s);
    MappedPort port(device.Root() / "ttyGPS");
    device.profile.portMap["COM4:"] = port.Path().string();
    device.Apply();
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    port.Pull();
    ASSERT_TRUE(WaitUntilReaderEnds(receiver));
    port.Plug();
    // Well within 5 s of the scan of the open: no scan yet.
    for (int tick = 0; tick < 50; ++tick) {
        receiver.Refresh();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(receiver.m_reader.IsReading());
    EXPECT_EQ(receiver.GetFixQuality(), 0);
    receiver.m_rescanInterval = 0ms;
    EXPECT_TRUE(RefreshUntil(receiver, [&] { return receiver.m_reader.IsReading(); }));
    EXPECT_EQ(receiver.Close(), S_OK);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One line when it happens, never one per tick or per retry: the port read
// at each opening, and that no port answered once per run of failing scans.
TEST_F(SerialPtyTest, NoticesSayWhatTheScanFoundOnce)
{
    const std::string others = "COM6:, COM1:, COM2:, COM3:, COM5:, COM7:, COM8:, COM9:";
    ::testing::internal::CaptureStderr();
    {
        CGpsReceiver unplugged;
        EXPECT_EQ(unplugged.Open(), E_FAIL);
    }
    MappedPort port(device.Root() / "ttyGPS");
    device.profile.portMap["COM4:"] = port.Path().string();
    device.Apply();
    CGpsReceiver receiver;
    receiver.m_rescanInterval = 0ms;
    ASSERT_EQ(receiver.Open(), S_OK);
    for (int pull = 0; pull < 2; ++pull) {
        port.Pull();
        ASSERT_TRUE(WaitUntilReaderEnds(receiver));
        // Many failing scans while the cable is out.
        for (int tick = 0; tick < 50; ++tick) {
            receiver.Refresh();
            std::this_thread::sleep_for(2ms);
        }
        if (pull == 0) {
            port.Plug();
            ASSERT_TRUE(RefreshUntil(receiver, [&] { return receiver.m_reader.IsReading(); }));
        }
    }
    EXPECT_EQ(receiver.Close(), S_OK);
    const std::string mapped = "COM4: (" + port.Path().string() + ")";
    const std::vector<std::string> expected = {
        "kelvane: no serial port answered the scan: COM4:, " + others,
        "kelvane: reading from " + mapped,
        "kelvane: no serial port answered the scan: " + mapped + ", " + others,
        "kelvane: reading from " + mapped,
        "kelvane: no serial port answered the scan: " + mapped + ", " + others,
    };
    std::vector<std::string> said = Lines(::testing::internal::GetCapturedStderr());
    // The identity notice comes once per run, from whichever receiver is first.
    std::erase_if(said, [](const std::string& line) { return line.rfind("kelvane: identity source: ", 0) == 0; });
    // The source's state changes have their own lines, tested with the states.
    std::erase_if(said, [](const std::string& line) {
        return line.rfind("kelvane: the receiver has ", 0) == 0 || line.rfind("kelvane: no data from ", 0) == 0;
    });
    EXPECT_EQ(said, expected);
}

// Real receivers' captures through the real reader and receiver, the expected
// values worked out by hand from the last sentences of each capture.
TEST_F(SerialPtyTest, CapturesFromRealReceivers)
{
    SKIP_WITHOUT_CAPTURES();
    struct CaptureCase {
        const char* file;
        double latitude, longitude;
        std::int32_t used;
        double altitude, speedKmh, heading;
        std::int32_t inView;
        std::vector<SatelliteInfo> rows;
    };
    const CaptureCase cases[] = {
        // Last GGA 5200.8514,N,00421.7851,E,1,09,0.9,7.7; VTG 000.0 T, 000.0 K; the last group's
        // PRN 32 and 20 have no signal; GSA 14,30,12,09,29,02,27,04,31.
        {"bn-9015.log", 52.0 + 0.8514 / 60.0, 4.0 + 21.7851 / 60.0, 9, 7.7, 0.0, 0.0, 11,
         {{12, 73, 67, 33, 1}, {30, 67, 271, 38, 1}, {14, 44, 267, 33, 1}, {9, 28, 136, 26, 1},
          {29, 27, 200, 26, 1}, {2, 25, 101, 27, 1}, {27, 23, 137, 28, 1}, {4, 21, 55, 37, 1},
          {31, 18, 305, 30, 1}}},
        // Southern hemisphere, moving: last GGA 2712.6404,S,15303.1200,E,1,06,01.8,3.5; last VTG
        // 86.03 T, 4.07 K (the later RMC is ignored); GSA 02,05,07,10,12,21,24,30.
        {"haicom-305N.log", -(27.0 + 12.6404 / 60.0), 153.0 + 3.12 / 60.0, 6, 3.5, 4.07, 86.03, 12,
         {{2, 14, 123, 25, 1}, {5, 45, 347, 44, 1}, {6, 58, 197, 39, 0}, {7, 45, 212, 38, 1},
          {10, 43, 132, 35, 1}, {12, 39, 2, 43, 1}, {18, 14, 332, 30, 0}, {21, 34, 265, 38, 1},
          {24, 58, 219, 40, 1}, {26, 17, 54, 38, 0}, {29, 20, 63, 38, 0}, {30, 59, 312, 44, 1}}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.file);
        TestPseudoTerminal& chip = Map("COM4:");
        CGpsReceiver receiver;
        ASSERT_EQ(receiver.Open(), S_OK);
        ASSERT_NO_THROW(chip.Write(CaptureAsSerialStream(CapturePath(c.file))));
        const auto settled = [&] {
            return std::abs(receiver.m_dLatitude - c.latitude) < 1e-9 && receiver.SatelliteTable() == c.rows
                && receiver.GetSatellitesUsed() == c.used && std::abs(receiver.GetHeading() - c.heading) < 1e-9;
        };
        EXPECT_TRUE(RefreshUntil(receiver, settled)) << ::testing::PrintToString(receiver.SatelliteTable());
        EXPECT_NEAR(receiver.m_dLongitude, c.longitude, 1e-9);
        EXPECT_NEAR(receiver.GetAltitude(), c.altitude, 1e-9);
        EXPECT_NEAR(receiver.GetSpeedKmh(), c.speedKmh, 1e-9);
        EXPECT_EQ(receiver.GetSatellitesInView(), c.inView);
        EXPECT_EQ(receiver.GetFixQuality(), 1);
        EXPECT_EQ(receiver.Close(), S_OK);
    }
}

} // namespace
