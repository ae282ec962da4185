// kelvane-simchip, run as a program: recordings, the pseudo-terminal and its
// link, the ending signal, and refused arguments.
#include "platform/sim/NmeaGenerator.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string SIMCHIP_TOOL = KELVANE_BINARY_DIR "/tools/kelvane-simchip";

// The tool with its error output dropped: the refusals below are expected.
bool Spawn(ChildProcess& tool, std::vector<std::string> args, int stdoutFd)
{
    static const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    args.insert(args.begin(), SIMCHIP_TOOL);
    return tool.Start(args, stdoutFd, devNull);
}

// What the tool printed up to its first line end (the terminal's path), or
// less when it ends or stays silent for 10 s.
std::string ReadFirstLine(int fd)
{
    std::string printed;
    pollfd ready{fd, POLLIN, 0};
    while (printed.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
        char buffer[128];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        printed.append(buffer, static_cast<std::size_t>(n));
    }
    return printed;
}

// What a reader of the terminal at `path` gets until `done` says it has enough, or 10 s pass.
template <typename Done>
std::string ReadTerminalUntil(const std::string& path, Done done)
{
    std::string text;
    int slave = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(text) && std::chrono::steady_clock::now() < deadline) {
        pollfd in{slave, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char buffer[512];
            ssize_t n = read(slave, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(slave);
    return text;
}

class SimChipToolTest : public ::testing::Test {
protected:
    TemporaryDirectory m_temporary{"kelvane-simtool"};
    const std::filesystem::path m_dir = m_temporary.Path();
};

TEST_F(SimChipToolTest, RecordsTheGeneratorsEpochs)
{
    std::filesystem::path file = m_dir / "drive.nmea";
    ChildProcess tool;
    ASSERT_TRUE(Spawn(tool, {"--record", file.string(), "--epochs", "12", "--start", "1797897600", "--seed", "4"}, -1));
    ASSERT_EQ(tool.Wait(10s), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    NmeaGenerator generator(1797897600, 4);
    std::string expected;
    for (int i = 0; i < 12; ++i)
        expected += generator.NextEpoch();
    EXPECT_EQ(content.str(), expected);
}

TEST_F(SimChipToolTest, RefusesArgumentsItDoesNotKnow)
{
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"},
        {"--record", (m_dir / "a").string()}, // no epoch count
        {"--epochs", "3"},                    // no file
        {"--record", (m_dir / "a").string(), "--epochs", "0"},
        {"--record", (m_dir / "a").string(), "--epochs", "12x"},
        {"--seed", "-1"},
        {"--seed", "+1"},
        {"--seed", " 1"},
        {"--seed", "4294967296"},
        {"--start"},
        {"--loop"},                              // without --replay
        {"--replay", "x.nmea", "--seed", "3"},   // the car's options do not apply
        {"--replay", "x.nmea", "--record", (m_dir / "a").string(), "--epochs", "2"},
        {"--record", (m_dir / "a").string(), "--epochs", "2", "--unpaced"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        ChildProcess tool;
        ASSERT_TRUE(Spawn(tool, args, -1));
        EXPECT_EQ(tool.Wait(10s), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "a"));
    ChildProcess tool;
    Spawn(tool, {"--record", (m_dir / "missing" / "a").string(), "--epochs", "2"}, -1);
    EXPECT_EQ(tool.Wait(10s), 1);
}

TEST_F(SimChipToolTest, HelpAndVersionGoToStandardOutputAndSucceed)
{
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        ProcessOutput run = RunProcess({SIMCHIP_TOOL, option}, 10s);
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_NE(run.out.find("kelvane-simchip"), std::string::npos) << option << ": " << run.out;
        EXPECT_TRUE(run.err.empty()) << option << ": " << run.err;
    }
    EXPECT_NE(RunProcess({SIMCHIP_TOOL, "--help"}, 10s).out.find("--replay FILE"), std::string::npos);
}

// A replay sends the recording's sentences with CR LF ends, whatever its own, and
// the program ends by itself after the last epoch; a file that is no recording is refused.
TEST_F(SimChipToolTest, ReplaysARecordingAndEndsAfterIt)
{
    const std::filesystem::path file = m_dir / "log.txt";
    std::ofstream(file, std::ios::binary) << "$GPGGA,100000,1\n$GPGSA,A\n$GPGGA,100001,1\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    ChildProcess tool;
    const bool started = Spawn(tool, {"--replay", file.string(), "--unpaced"}, out[1]);
    close(out[1]);
    ASSERT_TRUE(started);
    std::string printed = ReadFirstLine(out[0]);
    close(out[0]);
    ASSERT_NE(printed.find('\n'), std::string::npos);
    const std::string path = printed.substr(0, printed.find('\n'));
    const std::string expected = "$GPGGA,100000,1\r\n$GPGSA,A\r\n$GPGGA,100001,1\r\n";
    const std::string text =
        ReadTerminalUntil(path, [&](const std::string& read) { return read.size() >= expected.size(); });
    EXPECT_EQ(text, expected);
    EXPECT_EQ(tool.Wait(10s), 0) << "the end of the recording ends the program";
}

// What is no recording is refused at once: a path naming no regular file with the
// usage status (a FIFO too, which an open would wait on, and with the ending signals
// blocked only SIGKILL would end), a regular file without sentences with status 1.
TEST_F(SimChipToolTest, RefusesToReplayWhatIsNoRecording)
{
    const std::filesystem::path fifo = m_dir / "gps.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path empty = m_dir / "empty.nmea";
    std::ofstream(empty, std::ios::binary) << "no sentence here\n";
    struct Case {
        std::string path;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {fifo.string(), 2, "gps.fifo: is not a regular file"},
        {m_dir.string(), 2, "is a directory"},
        {"/dev/null", 2, "is not a regular file"},
        {(m_dir / "missing.nmea").string(), 2, "No such file"},
        {empty.string(), 1, "no NMEA 0183 sentence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProcessOutput run = RunProcess({SIMCHIP_TOOL, "--replay", c.path}, 20s);
        EXPECT_EQ(run.exitCode, c.status) << "-1: it hung until killed; " << run.err;
        EXPECT_NE(run.err.find(std::string("kelvane-simchip: cannot replay ") + c.path), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << "no terminal was opened: " << run.out;
    }
}

TEST_F(SimChipToolTest, ServesAPseudoTerminalUntilTerminated)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::filesystem::path link = m_dir / "gps0";
    ChildProcess tool;
    const bool started = Spawn(tool, {"--unpaced", "--link", link.string()}, out[1]);
    close(out[1]);
    ASSERT_TRUE(started);
    std::string printed = ReadFirstLine(out[0]);
    close(out[0]);
    ASSERT_NE(printed.find('\n'), std::string::npos);
    std::string path = printed.substr(0, printed.find('\n'));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

    const std::string text = ReadTerminalUntil(
        link.string(), [](const std::string& read) { return read.find("$GPVTG") != std::string::npos; });
    EXPECT_EQ(text.rfind("$GPGGA,", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("$GPVTG"), std::string::npos);

    ASSERT_EQ(kill(tool.Pid(), SIGTERM), 0);
    EXPECT_EQ(tool.Wait(5s), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(SimChipToolTest, TheLinkReplacesAnEarlierLinkButNeverAFile)
{
    const std::filesystem::path file = m_dir / "notes";
    std::ofstream(file) << "keep me";
    ChildProcess refused;
    ASSERT_TRUE(Spawn(refused, {"--unpaced", "--link", file.string()}, -1));
    EXPECT_EQ(refused.Wait(10s), 1);
    std::ifstream kept(file);
    std::stringstream content;
    content << kept.rdbuf();
    EXPECT_EQ(content.str(), "keep me");

    const std::filesystem::path link = m_dir / "gps0";
    std::filesystem::create_symlink(m_dir / "gone", link); // left by a run that was killed
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    ChildProcess tool;
    const bool started = Spawn(tool, {"--unpaced", "--link", link.string()}, out[1]);
    close(out[1]);
    ASSERT_TRUE(started);
    std::string printed = ReadFirstLine(out[0]);
    close(out[0]);
    EXPECT_NE(printed.find('\n'), std::string::npos);
    EXPECT_EQ(std::filesystem::read_symlink(link).string() + "\n", printed);
    ASSERT_EQ(kill(tool.Pid(), SIGTERM), 0);
    EXPECT_EQ(tool.Wait(5s), 0);
}

} // namespace
