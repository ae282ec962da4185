/*
 * Starts programs with posix_spawnp, each in a process group of its own, and waits for them by
 * process id. A successful Start sets m_pid and clears m_status; Wait fills m_status when it reaps
 * the process, and Running and End both go through Wait, so reaping happens in one place.
 * RunProcess builds on this: it drains both output pipes until they close, then takes the exit
 * status within what is left of the same limit.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// An exit code of 3 stays 3; an ending by SIGKILL, signal 9, gives 128 + 9 = 137.
int ExitStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes)
{
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Only the first '=' separates, so "A=b=c" is the variable A with the value "b=c".
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : merged)
        entries.push_back(name + "=" + value);
    return entries;
}

// A path wins over a descriptor. With neither, no action is added and the child keeps what it
// inherits at that number.
void Redirect(posix_spawn_file_actions_t& actions, const ChildOutput& output, int target)
{
    if (!output.path.empty())
        posix_spawn_file_actions_addopen(&actions, target, output.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (output.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, output.fd, target);
}

} // namespace

ChildProcess::~ChildProcess()
{
    End();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ChildOutput& out, const ChildOutput& err,
                         const EnvironmentChanges& env, const ChildOutput& fd3)
{
    // Starting over a live child would overwrite m_pid, and nothing could then wait for or end the
    // earlier process.
    if (argv.empty() || Running())
        return false;
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);
    std::vector<std::string> entries = ChildEnvironment(env);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child carries these actions out in the order they are added, so the redirections must
    // come before the closing of the higher descriptors, which would otherwise close their sources
    // first.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    Redirect(actions, out, STDOUT_FILENO);
    Redirect(actions, err, STDERR_FILENO);
    const bool hasFd3 = !fd3.path.empty() || fd3.fd >= 0;
    Redirect(actions, fd3, 3);
    // Nothing else of the test's: a pipe or pseudo-terminal end left open in the
    // child would keep it from seeing the other side close.
    posix_spawn_file_actions_addclosefrom_np(&actions, hasFd3 ? 4 : 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child's own pid, which is what lets End signal
    // -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data()) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    m_pid = pid;
    // A status kept from an earlier child would make Wait answer at once for the new one.
    m_status.reset();
    return true;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    // Never waitpid(-1) or kill(-1): a failed start must not touch other processes.
    if (m_status || m_pid <= 0)
        return m_status;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = ExitStatus(status);
            return m_status;
        }
        if (done < 0 && errno != EINTR) {
            m_pid = -1; // not ours to wait for any more
            return std::nullopt;
        }
        // The deadline is tested after waitpid, so a limit of 0 still asks once; Running depends
        // on that.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    const bool ended = Wait(std::chrono::milliseconds(0)).has_value();
    return !ended && m_pid > 0; // Wait gives the pid up when it is not ours to wait for
}

bool ChildProcess::End(std::chrono::milliseconds grace)
{
    if (!Running())
        return true;
    // The negative pid reaches the whole group, including processes the program started that
    // stayed in it.
    kill(-m_pid, SIGTERM);
    if (Wait(grace))
        return true;
    kill(-m_pid, SIGKILL);
    Wait(std::chrono::seconds(5));
    return false;
}

ProcessOutput RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                         const EnvironmentChanges& env)
{
    ProcessOutput result;
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these ends out of other programs; the copies made on the child's descriptors
    // 1 and 2 do not carry the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    ChildProcess child;
    const bool started = child.Start(args, outPipe[1], errPipe[1], env);
    // As long as the test held a write end itself, the pipes would never report their end.
    close(outPipe[1]);
    close(errPipe[1]);
    if (!started) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    };
    bool inTime = true;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (left().count() <= 0) {
            inTime = false;
            break;
        }
        // Both pipes are watched together, so a child that fills one cannot block while the test
        // waits on the other.
        if (poll(fds, 2, static_cast<int>(left().count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe stays in the array without
                // waking the loop.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    // Closed pipes do not mean an ended process. With a limit of 5 s and output closed after 2 s,
    // about 3 s remain for it to exit.
    const std::optional<int> status = inTime ? child.Wait(std::max(left(), std::chrono::milliseconds(0)))
                                             : std::nullopt;
    if (!status)
        child.End(std::chrono::milliseconds(0));
    result.exitCode = status.value_or(-1);
    return result;
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
