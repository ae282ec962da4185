// kelvane-simchip, run as a program: recordings, the pseudo-terminal and its
// link, the ending signal, and refused arguments.
#include "platform/sim/CNmeaGenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the tool as a separate process and judges it from outside: by its exit code, the files it
// writes, the line it prints and the bytes that arrive through its terminal. Spawn starts it, and
// Wait collects the exit code and reaps the process, so a started pid goes to Wait once. The tests
// expect 0 for a finished recording or an ending by SIGTERM, 2 for refused arguments and 1 for a
// recording that cannot be written.
extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kTool = KELVANE_BINARY_DIR "/tools/kelvane-simchip";

// Gives the pid, or -1 when the start failed. A negative stdoutFd leaves the tool on the test's
// own standard output; its standard error is discarded either way.
pid_t Spawn(std::vector<std::string> args, int stdoutFd)
{
    args.insert(args.begin(), kTool);
    // These pointers reach into the strings of args, so args must not grow or change between here
    // and the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or -1 when it had to be killed after the limit.
int Wait(pid_t pid, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Killing alone would leave a zombie; this blocking wait reaps it.
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    // An ending by signal also gives -1, so a tool that merely dies of SIGTERM does not pass for
    // one that exits with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimChipToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-simtool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(SimChipToolTest, RecordsTheGeneratorsEpochs)
{
    std::filesystem::path file = m_dir / "drive.nmea";
    pid_t pid = Spawn({"--record", file.string(), "--epochs", "12", "--start", "1797897600", "--seed", "4"}, -1);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, 10s), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    CNmeaGenerator generator(1797897600, 4);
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
        {"--start"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        pid_t pid = Spawn(args, -1);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(Wait(pid, 10s), 2);
    }
    // Some refused cases name this file, so its absence shows that arguments are checked before
    // any output is created.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "a"));
    pid_t pid = Spawn({"--record", (m_dir / "missing" / "a").string(), "--epochs", "2"}, -1);
    EXPECT_EQ(Wait(pid, 10s), 1);
}

TEST_F(SimChipToolTest, ServesAPseudoTerminalUntilTerminated)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::filesystem::path link = m_dir / "gps0";
    pid_t pid = Spawn({"--unpaced", "--link", link.string()}, out[1]);
    // The test's copy of the write end has to go, or the read below would never see the end of the
    // pipe if the tool exited without printing.
    close(out[1]);
    ASSERT_GT(pid, 0);
    std::string printed;
    pollfd fd{out[0], POLLIN, 0};
    while (printed.find('\n') == std::string::npos && poll(&fd, 1, 10000) > 0) {
        char buffer[128];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        printed.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    ASSERT_NE(printed.find('\n'), std::string::npos);
    std::string path = printed.substr(0, printed.find('\n'));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps a read from hanging when no data is there.
    int slave = open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (text.find("$GPVTG") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd in{slave, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char buffer[512];
            ssize_t n = read(slave, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(slave);
    // rfind from position 0 can match only at the very start, so the first bytes a reader gets
    // must begin a sentence, not fall in the middle of one.
    EXPECT_EQ(text.rfind("$GPGGA,", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("$GPVTG"), std::string::npos);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(Wait(pid, 5s), 0);
    // is_symlink looks at the link itself, so a link left dangling after the terminal is gone
    // would still be noticed.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

} // namespace
