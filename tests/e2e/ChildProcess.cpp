/*
 * Starts a program with fork and exec, sends its output to files and polls for its end. Start
 * records the process id, and Wait is the one place that collects the exit status and keeps it.
 * Running and Kill both go through Wait, so no signal is sent to a process id whose status has
 * already been collected. RunToEnd puts these together for a run with a time limit and reads the
 * output files afterwards.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

ChildProcess::~ChildProcess()
{
    Kill();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::string& stdoutFile, const std::string& stderrFile, const std::string& fd3File)
{
    // The map holds one value for each name, so an entry of env replaces the inherited one instead
    // of adding a second.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged)
        envStrings.push_back(name + "=" + value);
    // The pointers are taken once envStrings is complete, because growing that vector could move
    // the strings. All of this is built before fork, so the child has nothing left to allocate.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args)
        argp.push_back(s.data());
    argp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        return false;
    // The child leaves with _exit, so the exit handlers and buffered output copied from the parent
    // do not run twice. Wait reports 126 when a file could not be opened and 127 when the program
    // could not be executed.
    if (pid == 0) {
        setpgid(0, 0);
        int out = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(126);
        int fd3 = -1;
        if (!fd3File.empty() && (fd3 = open(fd3File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) < 0)
            _exit(126);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Comes after the other dup2 calls, because the file for stdout may itself have been
        // opened as descriptor 3.
        if (fd3 >= 0)
            dup2(fd3, 3);
        // Keeps the program from holding files or sockets inherited from the test; descriptor 3
        // stays when it was asked for.
        for (int fd = fd3 >= 0 ? 4 : 3; fd < 1024; ++fd)
            close(fd);
        execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid); // also from here, so the group exists before the child runs
    m_pid = pid;
    m_status.reset();
    return true;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    // A process can be collected only once, so later calls return the stored status.
    if (m_status || m_pid < 0)
        return m_status;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Exit status 3 gives 3, and an end by SIGKILL, signal 9, gives -10.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
            return m_status;
        }
        // Tested after waitpid, so a limit of zero still looks once, which Running relies on.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::Running()
{
    return m_pid > 0 && !Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Kill()
{
    if (!Running())
        return;
    // A negative id signals the whole process group, so programs started by the child are reached
    // too. They get three seconds to end before SIGKILL.
    kill(-m_pid, SIGTERM);
    if (!Wait(std::chrono::seconds(3))) {
        kill(-m_pid, SIGKILL);
        Wait(std::chrono::seconds(3));
    }
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult RunToEnd(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::string& scratchDir, std::chrono::milliseconds limit)
{
    RunResult result;
    ChildProcess child;
    std::string out = scratchDir + "/run.out";
    std::string err = scratchDir + "/run.err";
    if (!child.Start(argv, env, out, err))
        return result;
    auto status = child.Wait(limit);
    // -1000 lies outside both the exit statuses and the values for signals; -1 remains when the
    // start failed.
    result.status = status.value_or(-1000); // still running: killed below
    child.Kill();
    result.out = ReadFileText(out);
    result.err = ReadFileText(err);
    return result;
}
