#include "platform/sim/SimulatedChip.h"

#include "platform/serial/PseudoTerminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
// Paced writing goes out in small bursts, each sent when the line would have
// finished the one before: about a twentieth of a second at 4800 baud.
constexpr std::size_t BURST_BYTES = 24;
// Longest wait between looks for an exclusive open its reader has left behind.
constexpr std::int64_t EXCLUSIVITY_CHECK_NS = 20'000'000;

} // namespace

SimulatedChip::SimulatedChip() : SimulatedChip(Options{}) {}

SimulatedChip::SimulatedChip(Options options) : m_options(options)
{
    if (m_options.bytesPerSecond == 0)
        m_options.bytesPerSecond = 480;
    if (m_options.secondLengthMs == 0)
        m_options.secondLengthMs = 1000;
}

SimulatedChip::~SimulatedChip() { Stop(); }

bool SimulatedChip::Start()
{
    if (m_thread.joinable())
        return true;
    // The slave stays open here (see OpenSerialPseudoTerminal); the master is
    // written without blocking.
    PseudoTerminalEnds ends;
    if (!OpenSerialPseudoTerminal(&ends))
        return false;
    m_master = ends.master;
    m_slave = ends.slave;
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        Stop();
        return false;
    }
    m_slavePath = ends.slavePath;
    m_stop = false;
    m_finished = false;
    m_thread = std::thread(&SimulatedChip::Run, this);
    return true;
}

void SimulatedChip::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int* fd : {&m_master, &m_slave, &m_wake}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    m_slavePath.clear();
}

void SimulatedChip::DrainInput()
{
    // Whatever a reader writes to the chip (a daemon's probe strings) is read
    // and ignored, so its writes never fill the terminal and block it.
    char sink[256];
    while (read(m_master, sink, sizeof sink) > 0) {
    }
}

void SimulatedChip::ReleaseStaleExclusivity()
{
    int exclusive = 0;
    if (ioctl(m_slave, TIOCGEXCL, &exclusive) != 0 || !exclusive)
        return;
    // Our own lock succeeds only when no reader holds one: the one that made the
    // terminal exclusive has gone, and nobody else could open it meanwhile anyway.
    if (flock(m_slave, LOCK_EX | LOCK_NB) != 0)
        return;
    ioctl(m_slave, TIOCNXCL);
    flock(m_slave, LOCK_UN);
}

bool SimulatedChip::WaitUntil(std::int64_t deadline)
{
    while (!m_stop) {
        std::int64_t left = deadline - SteadyNow();
        if (left <= 0)
            return true;
        // Short slices, so a stale exclusivity is lifted soon after its reader left.
        ReleaseStaleExclusivity();
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_master, POLLIN, 0}};
        left = std::min(left, EXCLUSIVITY_CHECK_NS);
        timespec timeout{static_cast<time_t>(left / NS_PER_SECOND), static_cast<long>(left % NS_PER_SECOND)};
        if (ppoll(fds, 2, &timeout, nullptr) > 0 && (fds[1].revents & POLLIN))
            DrainInput();
    }
    return false;
}

bool SimulatedChip::WriteAll(const char* data, std::size_t size)
{
    bool flushed = false;
    while (size > 0) {
        if (m_stop)
            return false;
        ssize_t n = write(m_master, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_bytesDiscarded += size;
            return true;
        }
        if (m_options.paced) {
            // Full: nobody is reading. Drop the stale unread data once, like an
            // overrun, and if even that does not make room, drop the rest.
            if (!flushed) {
                DiscardUnreadInput(m_slave);
                ++m_overruns;
                flushed = true;
                continue;
            }
            m_bytesDiscarded += size;
            return true;
        }
        ReleaseStaleExclusivity();
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_master, POLLOUT | POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(EXCLUSIVITY_CHECK_NS / 1'000'000)) > 0 && (fds[1].revents & POLLIN))
            DrainInput();
    }
    return true;
}

void SimulatedChip::Run()
{
    auto wallNow = std::chrono::system_clock::now();
    std::int64_t start = m_options.startUnixTime;
    std::int64_t firstEpochSteady = SteadyNow();
    const std::int64_t second = std::int64_t{m_options.secondLengthMs} * 1'000'000;
    if (m_options.paced && second == NS_PER_SECOND) {
        // The first epoch goes out at the next whole second of the wall clock.
        auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(wallNow.time_since_epoch()).count();
        std::int64_t toBoundary = NS_PER_SECOND - sinceEpoch % NS_PER_SECOND;
        firstEpochSteady += toBoundary;
        if (start < 0)
            start = (sinceEpoch + toBoundary) / NS_PER_SECOND;
    } else if (start < 0) {
        start = std::chrono::duration_cast<std::chrono::seconds>(wallNow.time_since_epoch()).count();
    }

    NmeaGenerator generator(start, m_options.seed);
    for (std::int64_t epoch = 0; !m_stop; ++epoch) {
        std::string text;
        if (m_options.epochs) {
            std::optional<std::string> next = m_options.epochs();
            if (!next) {
                m_finished = true;
                return;
            }
            text = std::move(*next);
        } else {
            text = generator.NextEpoch();
        }
        if (!m_options.paced) {
            DrainInput();
            ReleaseStaleExclusivity();
            if (!WriteAll(text.data(), text.size()))
                break;
            ++m_epochsWritten;
            continue;
        }
        std::int64_t epochStart = firstEpochSteady + epoch * second;
        if (!WaitUntil(epochStart))
            break;
        std::int64_t late = SteadyNow() - epochStart;
        if (late > second)
            continue; // fell behind (a suspended process): skip epochs up to the present second
        // An epoch longer than the line carries in a second (a recording of a
        // faster receiver) goes out faster, so the next still starts on its second.
        const std::int64_t bytesPerSecond =
            std::max<std::int64_t>(m_options.bytesPerSecond, static_cast<std::int64_t>(text.size()) * 10 / 9);
        for (std::size_t at = 0; at < text.size(); at += BURST_BYTES) {
            std::size_t size = std::min(BURST_BYTES, text.size() - at);
            if (!WriteAll(text.data() + at, size))
                return;
            std::int64_t sent = static_cast<std::int64_t>(at + size);
            if (!WaitUntil(epochStart + sent * second / bytesPerSecond))
                return;
        }
        ++m_epochsWritten;
    }
}
