#include "platform/window/HeadlessHost.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <unistd.h>

namespace {

// A signal writes a byte into a pipe the wait polls (a handler may do little else).
int g_signalPipe[2] = {-1, -1};
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_handled[3] = {false, false, false};

void OnEndingSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

bool InstallEndingSignals()
{
    if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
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
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        if (g_handled[i])
            sigaction(ENDING_SIGNALS[i], &g_previous[i], nullptr);
        g_handled[i] = false;
    }
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

} // namespace

HeadlessHost::HeadlessHost() : m_signals(InstallEndingSignals()) {}

HeadlessHost::~HeadlessHost()
{
    if (m_signals)
        RemoveEndingSignals();
}

bool HeadlessHost::WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout)
{
    pollfd fd{m_signals ? g_signalPipe[0] : -1, POLLIN, 0};
    const int wait = timeout ? static_cast<int>(std::max<long long>(0, timeout->count())) : -1;
    if (::poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN)) {
        char bytes[16];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        *event = HostEvent::CloseWindow();
        return true;
    }
    return false;
}

void HeadlessHost::Present(const SurfaceView&) { ++m_presents; }
