#pragma once
// Programs a test starts itself (the project's programs, the daemons and tools it
// needs), each in a process group of its own, always waited for and ended by its
// own process id.
//
// Exit status, everywhere here: the program's exit code, or 128 + N when signal N
// ended it (as a shell reports it).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Where one of the child's descriptors goes: the test's own (the default), a
// descriptor the test holds, or a file the child creates (or truncates).
struct ChildOutput {
    ChildOutput() = default;
    ChildOutput(int descriptor) : fd(descriptor) {}
    ChildOutput(std::string file) : path(std::move(file)) {}
    ChildOutput(const char* file) : path(file) {}
    ChildOutput(const std::filesystem::path& file) : path(file.string()) {}

    int fd = -1;
    std::string path;
};

// Changes to the test's environment for the child: an empty value removes the variable.
using EnvironmentChanges = std::map<std::string, std::string>;

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // ends the process group if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH when it has no slash), standard input from
    // /dev/null, and descriptor 3 on `fd3` when given; the child gets no other
    // descriptor of the test's. False when it could not be started.
    bool Start(const std::vector<std::string>& argv, const ChildOutput& out = {}, const ChildOutput& err = {},
               const EnvironmentChanges& env = {}, const ChildOutput& fd3 = {});

    // The exit status once the process has ended within `limit`; nothing while it
    // still runs (it is left running) or when none was started.
    std::optional<int> Wait(std::chrono::milliseconds limit);

    bool Running();

    // Ends the process group: SIGTERM, then SIGKILL when the process has not gone
    // within `grace`. False when it needed SIGKILL.
    bool End(std::chrono::milliseconds grace = std::chrono::seconds(5));

    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

struct ProcessOutput {
    int exitCode = -1; // the exit status; -1: not started, or killed after the limit
    std::string out;
    std::string err;
};

// Runs the program to its end, collecting what it writes; it is killed when it
// still runs after `limit`.
ProcessOutput RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                         const EnvironmentChanges& env = {});

// The whole of a file (empty when it cannot be read).
std::string ReadFileText(const std::filesystem::path& path);
