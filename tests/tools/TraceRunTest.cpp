// kelvane-trace run as a program: a capture through the real pseudo-terminal,
// reader and receiver, and its error paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1; // -1: killed after the timeout
    std::string out;
    std::string err;
};

// Runs the tool with a hard timeout, so a hang fails the test instead of stalling it.
RunResult RunTrace(const std::vector<std::string>& args, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        std::vector<char*> argv;
        std::string exe = KELVANE_TRACE_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool killed = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = killed ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return result;
}

// Sentences as a serial receiver sends them: CR LF endings, no comment lines.
std::string CaptureAsSerial(const std::string& name)
{
    std::ifstream in(fs::path(KELVANE_NMEA_CAPTURES) / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#')
            out += line + "\r\n";
        start = end + 1;
    }
    return out;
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
    void SetUp() override
    {
        char pattern[] = "/tmp/kelvane-trace-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

} // namespace

TEST_F(TraceRun, SouthernCaptureGivesTheLastFixAndWritesTheLog)
{
    if (!fs::exists(fs::path(KELVANE_NMEA_CAPTURES) / "bu353s4.log"))
        GTEST_FAIL() << "captures not found at " << KELVANE_NMEA_CAPTURES;
    const std::string stream = CaptureAsSerial("bu353s4.log");
    const fs::path root = m_dir / "device";
    RunResult run = RunTrace({"--nmea", Write("bu353s4.nmea", stream), "--device-root", root.string(), "--imperial"});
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
    EXPECT_NE(run.out.find("\"satellites\":[{\"prn\":17,\"elevation\":71,\"azimuth\":207,\"snr\":31,\"used\":1}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("{\"prn\":13,\"elevation\":7,\"azimuth\":305,\"snr\":4,\"used\":0}]"), std::string::npos)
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
    RunResult run = RunTrace({"--nmea", Write("cut.nmea", stream), "--device-root", (m_dir / "d").string()},
                             std::chrono::seconds(10));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NEAR(Number(run.out, "latMinutes"), 2887.038, 1e-9);
    EXPECT_NE(run.out.find("\"satellites\":[]"), std::string::npos) << run.out;
}

TEST_F(TraceRun, ErrorsGiveAMessageAndANonZeroExit)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--nmea", (m_dir / "missing.nmea").string()}, 1, "cannot read"},
        {{"--gpsd", "127.0.0.1:1", "--ticks", "2"}, 1, "no gpsd answers at 127.0.0.1:1"},
        {{"--gpsd", "name.invalid:2947", "--ticks", "2"}, 1, "cannot resolve"},
        {{"--simulate"}, 2, "--ticks"},
        {{"--bogus"}, 2, "unknown argument"},
    };
    for (const Case& c : cases) {
        RunResult run = RunTrace(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST_F(TraceRun, SimulatedChipGivesOneTickPerSecondWithAFixOnceItsEpochsArrive)
{
    const fs::path root = m_dir / "device";
    RunResult run = RunTrace({"--simulate", "--ticks", "3", "--device-root", root.string()}, std::chrono::seconds(20));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
    // Two seconds of the chip's 1 Hz stream have been read by the last tick.
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(Number(last, "fixQuality"), 1) << last;
    EXPECT_GT(Number(last, "satsUsed"), 0) << last;
    EXPECT_NE(Number(last, "latMinutes"), 0.0) << last;
    EXPECT_EQ(last.find("\"satellites\":[]"), std::string::npos) << last;
    EXPECT_TRUE(fs::file_size(root / "Program Files" / "Wayfen" / "GPSdata.txt") > 0);
}
