#pragma once
// A program the test starts in a process group of its own, with its output in
// files, ended by its own process id when the test is done.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // ends the process group if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (searched on PATH) with the environment changed by `env`
    // (an empty value removes a variable). Descriptor 3 of the child is
    // `fd3File` when given. False when it could not be started.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& stdoutFile, const std::string& stderrFile, const std::string& fd3File = {});

    // The exit status once the process has ended within `limit` (-1 - signal
    // number when it was killed), nullopt while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds limit);

    bool Running();
    void Kill();
    int Pid() const { return m_pid; }

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// Runs a program to its end (bounded) and returns its exit status and output.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
RunResult RunToEnd(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::string& scratchDir, std::chrono::milliseconds limit = std::chrono::seconds(20));

std::string ReadFileText(const std::string& path);
