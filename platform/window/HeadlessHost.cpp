/*
 * Sleeps out the model's timeouts, turns a caught ending signal into a close event and merely
 * counts what is presented.
 */
#include "platform/window/HeadlessHost.h"

#include "platform/window/EndingSignals.h"

#include <algorithm>
#include <poll.h>


HeadlessHost::HeadlessHost() : m_signals(InstallEndingSignals()) {}

HeadlessHost::~HeadlessHost()
{
    if (m_signals)
        RemoveEndingSignals();
}

bool HeadlessHost::WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout)
{
    // poll ignores a negative descriptor, so a host without the signals just sleeps; a timeout of
    // -1 waits without limit.
    pollfd fd{m_signals ? EndingSignalFd() : -1, POLLIN, 0};
    const int wait = timeout ? static_cast<int>(std::max<long long>(0, timeout->count())) : -1;
    if (::poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN) && TakeEndingSignal()) {
        *event = HostEvent::CloseWindow();
        return true;
    }
    return false;
}

void HeadlessHost::Present(const SurfaceView&) { ++m_presents; }
