#pragma once
// Programs a test starts itself (the project's tools, daemons it needs),
// always waited for and ended by their own process id.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Starts args[0] (looked up on PATH when it has no slash) with its standard
// output and error on the given descriptors (-1: the test's own). The
// process id, or -1 when it could not be started.
pid_t StartProcess(const std::vector<std::string>& args, int stdoutFd = -1, int stderrFd = -1);

// Waits for the process to end and reaps it: its exit code, or -1 when a
// signal ended it. Nothing when it still runs after `limit`; it is then killed
// and reaped, so a hang fails the test instead of stalling it. Nothing, too,
// for a pid that is not positive (a start that failed).
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);

// Ends the process: SIGTERM, then SIGKILL when it has not gone within
// `grace`. False when it needed SIGKILL.
bool EndProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

struct ProcessOutput {
    int exitCode = -1; // -1: not started, or killed after the limit; 128 + N: ended by signal N
    std::string out;
    std::string err;
};

// Runs the program to its end, collecting what it writes; it is killed when
// it still runs after `limit`.
ProcessOutput RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit);
