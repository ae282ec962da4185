// kelvane-trace run as a program: a capture through the real pseudo-terminal,
// reader and receiver, and its error paths.
#include "tests/support/Captures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpsdProcess.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/SerialCapture.h"
#include "tests/support/TemporaryDirectory.h"
#include "platform/sim/SimulatedChip.h"
#include "tools/trace/TraceOptions.h"
#include "tools/trace/TraceSources.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the tool with a hard timeout, so a hang fails the test instead of stalling it. The
// units are the tool's own unless the test gives GPSD_UNITS, whatever the caller's is.
ProcessOutput RunTrace(const std::vector<std::string>& args, std::chrono::seconds timeout = std::chrono::seconds(30),
                       EnvironmentChanges env = {})
{
    std::vector<std::string> command{KELVANE_TRACE_EXE};
    command.insert(command.end(), args.begin(), args.end());
    env.emplace("GPSD_UNITS", "");
    return RunProcess(command, timeout, env);
}

// Sentences as a serial receiver sends them: CR LF endings, no comment lines.
std::string CaptureAsSerial(const std::string& name)
{
    return CaptureAsSerialStream(CapturePath(name));
}

// The numeric value of a field of the JSON object, or NaN.
double Number(const std::string& json, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    std::size_t at = json.find(key);
    return at == std::string::npos ? std::nan("") : std::strtod(json.c_str() + at + key.size(), nullptr);
}

class TraceRun : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        return m_temporary.WriteFile(name, bytes).string();
    }

    TemporaryDirectory m_temporary{"kelvane-trace-test"};
    const fs::path m_dir = m_temporary.Path();
};

} // namespace

TEST_F(TraceRun, SouthernCaptureGivesTheLastFixAndWritesTheLog)
{
    SKIP_WITHOUT_CAPTURES();
    const std::string stream = CaptureAsSerial("bu353s4.log");
    const fs::path root = m_dir / "device";
    ProcessOutput run = RunTrace({"--nmea", Write("bu353s4.nmea", stream), "--device-root", root.string(), "-u", "i"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Last GGA: 3747.0877,S,17518.8941,E,1,07,1.1,60.2; last RMC course 181.39, 0.00 knots; no VTG.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NEAR(Number(run.out, "latMinutes"), -(37 * 60 + 47.0877), 1e-9);
    EXPECT_NEAR(Number(run.out, "lonMinutes"), 175 * 60 + 18.8941, 1e-9);
    EXPECT_NEAR(Number(run.out, "altitudeM"), 60.2, 1e-12);
    EXPECT_NEAR(Number(run.out, "heading"), 181.39, 1e-12);
    EXPECT_EQ(Number(run.out, "speedKmh"), 0.0);
    EXPECT_EQ(Number(run.out, "satsUsed"), 7);
    EXPECT_EQ(Number(run.out, "satsInView"), 12);
    EXPECT_EQ(Number(run.out, "fixQuality"), 1);
    // Of the last group's twelve satellites, the four with an empty signal field get no row;
    // the seven of the GSA are marked used.
    EXPECT_NE(run.out.find("\"satellites\":[{\"prn\":17,\"elevation\":71,\"azimuth\":207,\"snr\":31,\"used\":1,"
                           "\"gnss\":\"GPS\",\"svid\":17}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("{\"prn\":13,\"elevation\":7,\"azimuth\":305,\"snr\":4,\"used\":0,\"gnss\":\"GPS\",\"svid\":13}]"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"latitude\":\"37\xC2\xB0 47' 5.3'' S\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"longitude\":\"175\xC2\xB0 18' 53.6'' E\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"altitude\":\"197.5 f\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"speed\":\"0.0 mph\""), std::string::npos) << run.out;

    // Fewer than 1000 lines: the log is the whole stream up to its last carriage return.
    std::ifstream log(root / "Program Files" / "Wayfen" / "GPSdata.txt", std::ios::binary);
    ASSERT_TRUE(log) << "no sentence log in the device root";
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, stream.substr(0, stream.rfind('\r') + 1));
}

TEST_F(TraceRun, UnfinishedSatelliteGroupDoesNotHoldTheTickForLong)
{
    const std::string stream = "\r\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                               "$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71\r\n";
    const auto start = std::chrono::steady_clock::now();
    ProcessOutput run = RunTrace({"--nmea", Write("cut.nmea", stream), "--device-root", (m_dir / "d").string()},
                                 std::chrono::seconds(10));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NEAR(Number(run.out, "latMinutes"), 2887.038, 1e-9);
    EXPECT_NE(run.out.find("\"satellites\":[]"), std::string::npos) << run.out;
}

// The cable pulled after the capture: the tick shows what a receiver without
// a fix shows, not the capture's last position, and the log holds the stream.
TEST_F(TraceRun, UnplugGivesTheNoFixRecord)
{
    SKIP_WITHOUT_CAPTURES();
    const std::string stream = CaptureAsSerial("bu353s4.log");
    const fs::path root = m_dir / "device";
    ProcessOutput run = RunTrace({"--nmea", Write("bu353s4.nmea", stream), "--unplug", "--device-root", root.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    for (const char* field : {"latMinutes", "lonMinutes", "altitudeM", "heading", "speedKmh", "satsUsed", "satsInView",
                              "fixQuality"})
        EXPECT_EQ(Number(run.out, field), 0.0) << field << " in " << run.out;
    EXPECT_NE(run.out.find("\"satellites\":[]"), std::string::npos) << run.out;

    std::ifstream log(root / "Program Files" / "Wayfen" / "GPSdata.txt", std::ios::binary);
    ASSERT_TRUE(log) << "no sentence log in the device root";
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, stream.substr(0, stream.rfind('\r') + 1));
}

// The terminal kept open after the file: a receiver that has fallen silent. The
// first tick has the capture's fix; from 3 s of silence on, no data and no sky.
TEST_F(TraceRun, TicksAfterTheFileShowTheReceiverFallingSilent)
{
    SKIP_WITHOUT_CAPTURES();
    const std::string stream = CaptureAsSerial("navika-100-fix.log");
    ProcessOutput run = RunTrace({"--nmea", Write("navika.nmea", stream), "--ticks", "5", "--device-root",
                                  (m_dir / "device").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> ticks;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        ticks.push_back(run.out.substr(at, end - at));
    ASSERT_EQ(ticks.size(), 5u) << run.out;
    EXPECT_NE(ticks.front().find("\"state\":\"fix\",\"status\":\"\",\"fixAge\":0,"), std::string::npos) << ticks.front();
    EXPECT_EQ(Number(ticks.front(), "fixQuality"), 1);
    const std::string& last = ticks.back();
    EXPECT_NE(last.find("\"state\":\"no-data\",\"status\":\"No data from the receiver for 4 s\""), std::string::npos)
        << last;
    EXPECT_NEAR(Number(last, "fixAge"), 4.0, 0.5);
    EXPECT_EQ(Number(last, "fixQuality"), 0);
    EXPECT_EQ(Number(last, "latMinutes"), 0.0);
    EXPECT_NE(last.find("\"satellites\":[]"), std::string::npos) << last;
}

// A receiver without a fix: its satellites are seen, the status line counts them.
TEST_F(TraceRun, CaptureWithoutAFixSaysSo)
{
    SKIP_WITHOUT_CAPTURES();
    const std::string stream = CaptureAsSerial("holux-gm-210.log");
    ProcessOutput run = RunTrace({"--nmea", Write("holux.nmea", stream), "--device-root", (m_dir / "device").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"state\":\"no-fix\",\"status\":\"No fix: 9 satellites seen\",\"fixAge\":null"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Number(run.out, "fixQuality"), 0);
    EXPECT_EQ(Number(run.out, "satsInView"), 9);
    EXPECT_NE(run.out.find("\"satellites\":\"0/9 Sats\""), std::string::npos) << run.out;
}

// The position plates through the real reader on a pseudo-terminal: the hemisphere
// letter follows the sign even within one arc-minute of the equator or of Greenwich, and
// seconds that round to 60.0 carry into the minutes and degrees.
TEST_F(TraceRun, PositionTextsNearZeroAndAtWholeMinutes)
{
    struct Case {
        const char* gga;
        const char* latitude;
        const char* longitude;
    };
    const Case cases[] = {
        {"$GPGGA,123519,0000.500,S,00000.500,W,1,05,0.9,10.0,M,46.9,M,,*47", "0\xC2\xB0 0' 30.0'' S",
         "0\xC2\xB0 0' 30.0'' W"},
        {"$GPGGA,123519,0000.500,N,00000.500,E,1,05,0.9,10.0,M,46.9,M,,*47", "0\xC2\xB0 0' 30.0'' N",
         "0\xC2\xB0 0' 30.0'' E"},
        {"$GPGGA,123519,4807.99999,N,01159.99999,W,1,05,0.9,10.0,M,46.9,M,,*47", "48\xC2\xB0 8' 0.0'' N",
         "12\xC2\xB0 0' 0.0'' W"},
        {"$GPGGA,123519,0059.99999,S,17959.99999,E,1,05,0.9,10.0,M,46.9,M,,*47", "1\xC2\xB0 0' 0.0'' S",
         "180\xC2\xB0 0' 0.0'' E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gga);
        const std::string stream = std::string("\r\n") + c.gga + "\r\n";
        ProcessOutput run =
            RunTrace({"--nmea", Write("texts.nmea", stream), "--device-root", (m_dir / "texts").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\"latitude\":\"") + c.latitude + "\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("\"longitude\":\"") + c.longitude + "\""), std::string::npos) << run.out;
        // No satellites-in-view group came: the in-view count is at least the used one.
        EXPECT_EQ(Number(run.out, "satsInView"), 5) << run.out;
    }
}

// The texts in the run's units: -u, else GPSD_UNITS as gpsd's clients read it, else metric.
TEST_F(TraceRun, UnitsComeFromTheCommandLineThenGpsdUnits)
{
    // 10 knots over ground and 545.4 m above sea level.
    const std::string stream = "\r\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                               "$GPRMC,123520,A,4807.038,N,01131.000,E,010.0,084.4,230394,003.1,W*6A\r\n";
    const std::string file = Write("units.nmea", stream);
    struct Case {
        std::vector<std::string> args;
        const char* gpsdUnits; // "" unset
        const char* speed;
        const char* altitude;
        const char* note; // within stderr; "" for none about the units
    };
    const Case cases[] = {
        {{}, "", "18.5 km/h", "545.4 m", ""},
        {{"-u", "n"}, "", "10.0 kn", "1789.4 f", ""},
        {{"-u", "i"}, "", "11.5 mph", "1789.4 f", ""},
        {{"--imperial"}, "", "11.5 mph", "1789.4 f", ""},
        {{}, "nautical", "10.0 kn", "1789.4 f", ""},
        {{}, "Imperial", "11.5 mph", "1789.4 f", ""},
        {{"-u", "m"}, "nautical", "18.5 km/h", "545.4 m", ""},
        {{}, "furlongs", "18.5 km/h", "545.4 m", "GPSD_UNITS='furlongs' is not metric, imperial or nautical"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--nmea", file, "--device-root", (m_dir / "units").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(std::string(c.args.empty() ? "" : c.args.back()) + " GPSD_UNITS=" + c.gpsdUnits);
        ProcessOutput run = RunTrace(args, std::chrono::seconds(30), {{"GPSD_UNITS", c.gpsdUnits}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\"speed\":\"") + c.speed + "\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("\"altitude\":\"") + c.altitude + "\""), std::string::npos) << run.out;
        if (*c.note)
            EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err.find("GPSD_UNITS"), std::string::npos) << run.err;
    }
    ProcessOutput twice = RunTrace({"--nmea", file, "-u", "n", "--imperial"});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("the units are given twice"), std::string::npos) << twice.err;
}

TEST_F(TraceRun, ErrorsGiveAMessageAndANonZeroExit)
{
    // A FIFO without a writer: an open that waited for one would hang the tool.
    const fs::path fifo = m_dir / "gps.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--nmea", (m_dir / "missing.nmea").string()}, 2, "cannot read"},
        {{"--nmea", m_dir.string()}, 2, "is a directory"},
        {{"--nmea", "/dev/zero"}, 2, "is not a regular file"},
        {{"--nmea", fifo.string()}, 2, "gps.fifo': is not a regular file"},
        {{"--gpsd", "127.0.0.1:1", "--ticks", "2", "--connect-timeout", "1"}, 1,
         "no gpsd answered at 127.0.0.1:1 within 1 s"},
        {{"--gpsd", "[::1]:1:/dev/gps7", "--ticks", "2", "--connect-timeout", "1"}, 1,
         "no gpsd answered at [::1]:1:/dev/gps7 within 1 s"},
        {{"--simulate"}, 2, "--ticks"},
        {{"--bogus"}, 2, "unknown argument"},
    };
    for (const Case& c : cases) {
        ProcessOutput run = RunTrace(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " (-1: hung until killed): " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// A file with CR LF lines reaches the reader as it was recorded, a lone LF (a capture
// cut mid-line) or a stray one included, so the sentence log holds its bytes; only a
// file with no CR at all (an LF-only capture) has its LFs sent as CR LF, said once.
TEST_F(TraceRun, FeedsTheBytesAsRecordedAndTurnsOnlyAnLfOnlyCaptureIntoCrLf)
{
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    struct Case {
        const char* name;
        std::string bytes;
        std::string sent; // what the reader gets, so the log up to its last CR
        bool noted;
    };
    const Case cases[] = {
        {"CR LF, starting with a lone LF", "\n" + gga + "\r\n" + rmc + "\r\n", "\n" + gga + "\r\n" + rmc + "\r\n", false},
        {"CR LF with a stray LF", "\r\n" + gga + "\r\n\n" + rmc + "\r\n", "\r\n" + gga + "\r\n\n" + rmc + "\r\n",
         false},
        // Short lines: the two the LF joins stay within the reader's line of 100 bytes.
        {"CR LF with one LF-only line", "\r\n$GPTXT,1\n$GPTXT,2\r\n" + gga + "\r\n", "\r\n$GPTXT,1\n$GPTXT,2\r\n" + gga + "\r\n",
         false},
        {"LF only", "\n" + gga + "\n" + rmc + "\n\n", "\r\n" + gga + "\r\n" + rmc + "\r\n\r\n", true},
        {"LF only, no LF before the first", gga + "\n" + rmc + "\n", gga + "\r\n" + rmc + "\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = m_dir / "device";
        fs::remove_all(root);
        ProcessOutput run = RunTrace({"--nmea", Write("case.nmea", c.bytes), "--device-root", root.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::ifstream log(root / "Program Files" / "Wayfen" / "GPSdata.txt", std::ios::binary);
        ASSERT_TRUE(log) << "no sentence log in the device root";
        const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(logged, c.sent.substr(0, c.sent.rfind('\r') + 1));
        const std::string note = "case.nmea: lines ending in LF only are sent as CR LF, as a serial receiver ends them";
        const std::size_t at = run.err.find(note);
        EXPECT_EQ(at != std::string::npos, c.noted) << run.err;
        if (at != std::string::npos) {
            EXPECT_EQ(run.err.find(note, at + 1), std::string::npos) << "said once: " << run.err;
        }
    }
}

// Line ends a serial receiver would not send, and streams the serial path cannot read,
// still give their tick, with a note on stderr saying what happened.
TEST_F(TraceRun, StreamsItCannotReadAsTheyAreGetANote)
{
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    struct Case {
        std::string bytes;
        double latMinutes;
        const char* note;
    };
    const Case cases[] = {
        {"\n" + gga + "\n", 2887.038, "LF only are sent as CR LF"},
        {"\r\n" + gga + "\r\n", 2887.038, ""},
        {"\r" + gga + "\r", 0, "no line was decoded: its lines end in a bare CR"},
        {"\r\n$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n", 0,
         "another talker ($GNGGA)"},
        {std::string(3000, '\0'), 0, "no line was decoded: it holds no NMEA 0183 sentence"},
    };
    for (const Case& c : cases) {
        ProcessOutput run = RunTrace({"--nmea", Write("case.nmea", c.bytes), "--device-root", (m_dir / "d").string()});
        SCOPED_TRACE(c.note);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(Number(run.out, "latMinutes"), c.latMinutes, 1e-9) << run.out;
        EXPECT_EQ(run.err.find("LF only") != std::string::npos, std::string(c.note).find("LF only") == 0) << run.err;
        if (*c.note == '\0') {
            EXPECT_EQ(run.err.find("decoded"), std::string::npos) << run.err;
        } else {
            const std::size_t at = run.err.find(c.note);
            ASSERT_NE(at, std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(c.note, at + 1), std::string::npos) << "said once: " << run.err;
        }
    }
    // --quiet drops the notes, not the tick.
    ProcessOutput quiet = RunTrace({"--quiet", "--nmea", Write("lf.nmea", "\n" + gga + "\n"), "--device-root",
                                    (m_dir / "d").string()});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    EXPECT_NEAR(Number(quiet.out, "latMinutes"), 2887.038, 1e-9);
}

// A name that does not resolve ends the trace with its reason (the lookup's
// failure is put in place of the system's: a test never asks DNS).
TEST_F(TraceRun, AGpsdNameThatDoesNotResolveEndsTheRunAtOnce)
{
    TraceOptions options;
    std::string error;
    std::vector<std::string> args = {"kelvane-trace", "--gpsd", "gps.example:2947", "--ticks", "2"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    ASSERT_TRUE(ParseTraceOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
    std::string askedFor;
    const auto failing = [&](const std::string& host, const std::string&, std::string* why) {
        askedFor = host;
        *why = "Name or service not known";
        return std::vector<std::string>{};
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunTrace(options, failing);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(askedFor, "gps.example");
    EXPECT_NE(err.find("kelvane-trace: cannot resolve gpsd host 'gps.example': Name or service not known"),
              std::string::npos)
        << err;
    EXPECT_TRUE(out.empty()) << out;
}

// A gpsd that starts listening after the tool is waited for, up to the timeout;
// a plain listening socket is enough for the driver to count as connected.
TEST_F(TraceRun, GpsdIsWaitedForBeforeTheFirstTick)
{
    // A gpsd without receivers that starts listening a while after the tool: its
    // answer, not the connect, is what the tool waits for.
    StandInGpsd gpsd(
        [](int client, const std::atomic<bool>& ending) {
            if (loopback::SendAll(client, GPSD_VERSION) && StandInGpsd::Pause(ending, std::chrono::milliseconds(50))
                && loopback::SendAll(client, GPSD_NO_DEVICES + GPSD_WATCH))
                StandInGpsd::Pause(ending, std::chrono::seconds(30));
        },
        false);
    ASSERT_TRUE(gpsd.Ok());
    const std::string target = "127.0.0.1:" + std::to_string(gpsd.Port());
    std::thread late([&gpsd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        gpsd.Listen();
    });
    ProcessOutput run = RunTrace({"--gpsd", target, "--ticks", "1", "--connect-timeout", "20"});
    late.join();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("\"state\":\"no-data\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"status\":\"gpsd has no receiver\""), std::string::npos) << run.out;
}

// A real gpsd with a fix, read by the simulated chip: the one tick of a trace comes with
// gpsd's first position report, not at its greeting, so it shows the fix. (Once gpsd has
// a fix from the chip; until then a tick honestly shows none, so the first runs may.)
TEST_F(TraceRun, TheFirstTickOfARealGpsdWithAFixShowsIt)
{
    SimulatedChip chip(SimulatedChip::Options{});
    ASSERT_TRUE(chip.Start());
    const std::uint16_t port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    GpsdProcess gpsd(m_dir, port, chip.SlavePath());
    ASSERT_TRUE(gpsd.Start());
    const std::string target = "127.0.0.1:" + std::to_string(port);
    std::string last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        ProcessOutput run = RunTrace({"--gpsd", target, "--ticks", "1", "--connect-timeout", "20"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        last = run.out;
    } while (Number(last, "fixQuality") <= 0 && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(Number(last, "fixQuality"), 0) << last << ReadFileText(m_dir / "gpsd.log");
    EXPECT_NE(Number(last, "latMinutes"), 0.0) << last;
    EXPECT_NE(Number(last, "lonMinutes"), 0.0) << last;
    gpsd.Stop();
    chip.Stop();
}

TEST_F(TraceRun, AGpsdAddressThatNeverAnswersFailsTheTrace)
{
    struct SilentCase {
        const char* name;
        std::function<std::uint16_t()> start;
    };
    // Each keeps its server up for the run.
    std::unique_ptr<UnansweredAddress> unanswered;
    std::unique_ptr<StandInGpsd> silent;
    const SilentCase cases[] = {
        {"a listener whose accept queue is full",
         [&] {
             unanswered = std::make_unique<UnansweredAddress>();
             return unanswered->Ok() ? unanswered->Port() : std::uint16_t{0};
         }},
        {"a server that accepts and says nothing",
         [&] {
             silent = std::make_unique<StandInGpsd>(
                 [](int, const std::atomic<bool>& ending) { StandInGpsd::Pause(ending, std::chrono::seconds(30)); });
             return silent->Ok() ? silent->Port() : std::uint16_t{0};
         }},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t port = c.start();
        ASSERT_NE(port, 0);
        const std::string target = "127.0.0.1:" + std::to_string(port);
        ProcessOutput run = RunTrace({"--gpsd", target, "--ticks", "1", "--connect-timeout", "2"});
        EXPECT_NE(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("no gpsd answered at " + target), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("connected to gpsd"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("lost, retrying"), std::string::npos) << run.err;
    }
}

TEST_F(TraceRun, SimulatedChipGivesOneTickPerSecondWithAFixOnceItsEpochsArrive)
{
    const fs::path root = m_dir / "device";
    ProcessOutput run = RunTrace({"--simulate", "--ticks", "3", "--device-root", root.string()}, std::chrono::seconds(20));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
    // Two seconds of the chip's 1 Hz stream have been read by the last tick.
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(Number(last, "fixQuality"), 1) << last;
    EXPECT_GT(Number(last, "satsUsed"), 0) << last;
    EXPECT_NE(Number(last, "latMinutes"), 0.0) << last;
    EXPECT_EQ(last.find("\"satellites\":[]"), std::string::npos) << last;
    EXPECT_TRUE(fs::file_size(root / "Program Files" / "Wayfen" / "GPSdata.txt") > 0);
    // Once at the start: where the identity came from and the model prefix, never the whole number.
    EXPECT_NE(run.err.find("identity source: the device profile; serial number 35169501...: the serial handset model"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("351695012345678"), std::string::npos) << run.err;
}
