#include "platform/window/EndingSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Atomic, so the handler and a thread that waits read them whole; lock-free for the handler.
std::atomic<int> g_readEnd{-1};
std::atomic<int> g_writeEnd{-1};
struct sigaction g_previous[std::size(ENDING_SIGNALS)];
bool g_handled[std::size(ENDING_SIGNALS)] = {};

void OnEndingSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(g_writeEnd.load(), &byte, 1); // a full pipe has one waiting already
    (void)ignored;
    errno = saved;
}

} // namespace

static_assert(std::atomic<int>::is_always_lock_free);

bool InstallEndingSignals()
{
    if (g_readEnd.load() >= 0)
        return false; // another host has them
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        struct sigaction old {};
        if (sigaction(ENDING_SIGNALS[i], nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
            (old.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sigaction(ENDING_SIGNALS[i], &action, &g_previous[i]) == 0)
            g_handled[i] = true;
    }
    return true;
}

void RemoveEndingSignals()
{
    if (g_readEnd.load() < 0)
        return;
    // The handlers go before the pipe does, so none writes into a closed descriptor.
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        if (g_handled[i])
            sigaction(ENDING_SIGNALS[i], &g_previous[i], nullptr);
        g_handled[i] = false;
    }
    close(g_readEnd.exchange(-1));
    close(g_writeEnd.exchange(-1));
}

int EndingSignalFd()
{
    return g_readEnd.load();
}

bool TakeEndingSignal()
{
    const int fd = g_readEnd.load();
    if (fd < 0)
        return false;
    char bytes[16];
    bool any = false;
    while (read(fd, bytes, sizeof bytes) > 0)
        any = true;
    return any;
}
