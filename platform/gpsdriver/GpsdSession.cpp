#include "platform/gpsdriver/GpsdSession.h"

#include "core/Notice.h"
#include "platform/gpsdriver/GpsdReports.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

int PollMillis(std::chrono::milliseconds delay)
{
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
}

// Longer than any report gpsd sends (libgps's own buffer is twice its longest report): a
// line not ended by then is no gpsd's, and the connection is given up.
constexpr std::size_t MAX_LINE = 20480;

// libgps looks its protocol up with getprotobyname, whose result is one static
// buffer: two sessions must not be inside gps_open at once.
std::mutex g_openMutex;

// Queries closer than this to the last read take what it read.
constexpr std::chrono::milliseconds QUERY_READ_GAP{5};

} // namespace

struct GpsdSession::State {
    State(GpsdAddress a, GpsdResolver r)
        : address(std::move(a)), where(GpsdWhere(address)), resolver(std::move(r)), reports(address.device)
    {
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~State() { close(wakeFd); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const GpsdAddress address;
    const std::string where;
    const GpsdResolver resolver;
    // Signalled once, by Stop; the thread's every wait includes it.
    int wakeFd = -1;

    mutable std::mutex mutex;
    std::condition_variable done; // thread finished
    bool stopRequested = false;
    bool finished = false;
    // A report has arrived on the current connection, at reachableSince.
    bool reachable = false;
    std::chrono::steady_clock::time_point reachableSince{};
    GpsdReports reports;
    // The socket of the connection being followed, while Follow runs (-1 otherwise), what
    // was read of it past the last whole line, and whether its end (or a line longer than
    // any report) was seen. `shared` once gpsd answered: from then on a query reads the
    // socket too, so it never waits for the thread's next read to see the newest report.
    int socketFd = -1;
    bool shared = false;
    bool socketEnded = false;
    bool overLong = false;
    std::string pending;
    std::chrono::steady_clock::time_point lastRead{};
    // A second of 10 Hz reports with a large sky in one read.
    std::array<char, 65536> block{};

    // Waits up to `delay` (forever when negative); true when a stop was requested.
    bool WaitForStop(std::chrono::milliseconds delay)
    {
        pollfd wake{wakeFd, POLLIN, 0};
        while (poll(&wake, 1, delay.count() < 0 ? -1 : PollMillis(delay)) < 0 && errno == EINTR) {
        }
        return StopRequested();
    }

    bool StopRequested() const
    {
        std::lock_guard lock(mutex);
        return stopRequested;
    }

    void SetReachable(bool up)
    {
        std::lock_guard lock(mutex);
        reachable = up;
        reachableSince = std::chrono::steady_clock::now();
        if (!up)
            reports.Forget();
    }

    bool Reachable() const
    {
        std::lock_guard lock(mutex);
        return reachable;
    }

    // Reads what waits on the followed socket and takes in its whole lines; the caller holds
    // the mutex. Every read is made under the mutex, by the thread or by a query, so the
    // bytes stay in order. Each line is taken as received when the kernel received the
    // last segment of the read that completed it (gpsd writes a report in one piece), so a
    // report's age does not depend on when it was read. The first line that answers the
    // watch makes gpsd reachable, in the same step as the report is taken in. Whether
    // anything was read.
    bool DrainLocked(std::chrono::steady_clock::time_point now)
    {
        if (socketFd < 0 || socketEnded || overLong)
            return false;
        // What arrived since the last read arrived after that read began, and before now.
        const auto earliest = std::exchange(lastRead, now);
        const auto wallNow = std::chrono::system_clock::now();
        bool read = false;
        for (;;) {
            iovec into{block.data(), block.size()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_iov = &into;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(socketFd, &message, 0);
            if (n > 0) {
                const std::size_t kept = pending.size();
                pending.append(block.data(), static_cast<std::size_t>(n));
                read = true;
                TakeLines(kept, Arrival(message, now, wallNow, earliest));
                // A short read took all there was: no second call to learn it.
                if (static_cast<std::size_t>(n) < block.size())
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // 0: gpsd closed the connection (stopped or restarting); an error other than
            // "nothing more yet": the socket failed. The thread sees it and ends the connection.
            socketEnded = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        if (pending.size() > MAX_LINE) {
            overLong = true;
            // Wakes the thread, whose poll may be waiting for the next report.
            shutdown(socketFd, SHUT_RD);
        }
        return read;
    }

    // When the read's last segment arrived, on the steady clock: the kernel's receive time
    // (SO_TIMESTAMPNS, the system clock), kept between the previous read and now, so a step
    // of the system clock meanwhile moves it no further than that; now without one.
    static std::chrono::steady_clock::time_point Arrival(const msghdr& message,
                                                         std::chrono::steady_clock::time_point now,
                                                         std::chrono::system_clock::time_point wallNow,
                                                         std::chrono::steady_clock::time_point earliest)
    {
        for (const cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr;
             c = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(c))) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS
                || c->cmsg_len < CMSG_LEN(sizeof(timespec)))
                continue;
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            const auto wall = std::chrono::system_clock::time_point(std::chrono::duration_cast<
                std::chrono::system_clock::duration>(std::chrono::seconds(stamp.tv_sec)
                                                     + std::chrono::nanoseconds(stamp.tv_nsec)));
            const auto before = std::chrono::duration_cast<std::chrono::steady_clock::duration>(wallNow - wall);
            return std::clamp(now - before, std::min(earliest, now), now);
        }
        return now;
    }

    // Takes in the whole lines of `pending` that end past `from`, and drops every whole line.
    void TakeLines(std::size_t from, std::chrono::steady_clock::time_point at)
    {
        const std::size_t firstEnd = pending.find('\n', from);
        if (firstEnd == std::string::npos)
            return;
        std::size_t start = 0;
        for (std::size_t end = firstEnd; end != std::string::npos; end = pending.find('\n', start)) {
            if (reports.Receive(std::string_view(pending).substr(start, end - start), at) && !reachable) {
                reachable = true;
                reachableSince = at;
            }
            start = end + 1;
        }
        pending.erase(0, start);
    }

    // The reports as a query sees them: what waits on the socket read, what arrived decoded.
    // The queries of one refresh follow each other within microseconds: the first reads,
    // the others see what it saw.
    GpsdReports& Settled(std::chrono::steady_clock::time_point now)
    {
        if (shared && now - lastRead >= QUERY_READ_GAP)
            DrainLocked(now);
        reports.Settle();
        return reports;
    }

    enum class Ending {
        Stopped,  // Stop was asked
        NoReport, // the attempt ended before any report: no answer, closed, or unreadable
        Lost,     // gpsd was reachable on this connection and has gone
    };

    // Reads reports until gpsd goes away or a stop is requested. The first report that
    // answers the watch makes gpsd reachable ("connected" is said then, not when the
    // connect returned: a socket to an address that never answers connects nothing, and a
    // server that only greets us is no gpsd to follow). Until then each arrival is read at
    // once, with FIRST_REPORT_WAIT for it. From then on the queries read the socket, and
    // the thread wakes only for the connection's end (POLLRDHUP, an error), Stop, or
    // READ_LOW_WATER bytes left unread, so the socket never fills when no query comes
    // (gpsd drops a client whose socket cannot take a whole report).
    Ending Follow(gps_data_t& data)
    {
        const int fd = data.gps_fd;
        // The reports are read here, not by gps_read, which would decode each one as it
        // comes: they are kept as text, to be decoded when a query wants them.
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
            return Ending::NoReport;
        // Each read says when its data arrived (without it, a report is as old as its read).
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        {
            std::lock_guard lock(mutex);
            socketFd = fd;
            lastRead = std::chrono::steady_clock::now();
            shared = false;
            socketEnded = false;
            overLong = false;
            pending.clear();
        }
        struct Unpublish {
            State& state;
            ~Unpublish()
            {
                std::lock_guard lock(state.mutex);
                state.socketFd = -1;
                state.shared = false;
                state.pending.clear();
            }
        } unpublish{*this};
        const auto giveUp = std::chrono::steady_clock::now() + FIRST_REPORT_WAIT;
        bool answered = false;
        const auto ended = [&] { return answered ? Ending::Lost : Ending::NoReport; };
        pollfd fds[2] = {{fd, POLLIN | POLLRDHUP, 0}, {wakeFd, POLLIN, 0}};
        for (;;) {
            int timeout = -1;
            if (!answered) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    giveUp - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return Ending::NoReport;
                timeout = PollMillis(left);
            }
            const int ready = poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return ended();
            }
            if (fds[1].revents != 0)
                return Ending::Stopped;
            if (ready == 0 || fds[0].revents == 0)
                continue;
            bool gone;
            bool nowAnswered;
            {
                std::lock_guard lock(mutex);
                DrainLocked(std::chrono::steady_clock::now());
                gone = socketEnded || overLong;
                nowAnswered = !answered && reachable;
                if (nowAnswered)
                    shared = true; // queries read the socket from now on
            }
            if (nowAnswered) {
                answered = true;
                Notice("connected to gpsd at " + where);
                // From now on the socket wakes the thread only when READ_LOW_WATER bytes
                // wait (or at its end): the queries read the reports before that at any
                // rate a dashboard shows them. Without it every report wakes the thread,
                // as before the answer.
                const int lowWater = static_cast<int>(READ_LOW_WATER);
                setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater);
            }
            if (gone)
                return ended();
        }
    }

    // Whether a TCP connection to the numeric address completes within `limit`
    // (false too when a stop is asked meanwhile). libgps connects blocking: to an
    // address that drops connection attempts (a listener whose accept queue is
    // full) its gps_open would hang for the system's TCP timeout, minutes, out of
    // reach of Stop. This bounded try comes first, so gps_open meets a listener
    // that has just accepted.
    bool Answers(const std::string& numericHost, std::chrono::milliseconds limit)
    {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(numericHost.c_str(), address.port.c_str(), &hints, &found) != 0)
            return false;
        std::unique_ptr<addrinfo, void (*)(addrinfo*)> release(found, freeaddrinfo);
        const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        bool connected = connect(fd, found->ai_addr, found->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            pollfd waits[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            int ready;
            while ((ready = poll(waits, 2, PollMillis(limit))) < 0 && errno == EINTR) {
            }
            int error = 0;
            socklen_t length = sizeof error;
            connected = ready > 0 && (waits[0].revents & POLLOUT) != 0 && (waits[1].revents & POLLIN) == 0
                && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (connected) {
            // Closed with a reset, not a goodbye: the server drops the check at once
            // and never takes it for a client to greet.
            const linger abort{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        close(fd);
        return connected;
    }

    // One connection to one numeric address, followed to its end.
    Ending Attempt(const std::string& numericHost, unsigned int watch, const char* device)
    {
        if (!Answers(numericHost, FIRST_REPORT_WAIT))
            return Ending::NoReport;
        // gps_data_t is large (skyview and device lists); keep it off the thread's stack.
        auto data = std::make_unique<gps_data_t>();
        std::memset(data.get(), 0, sizeof *data);
        int opened;
        {
            std::lock_guard lock(g_openMutex);
            opened = gps_open(numericHost.c_str(), address.port.c_str(), data.get());
        }
        if (opened != 0)
            return Ending::NoReport;
        Ending ending = Ending::NoReport;
        if (gps_stream(data.get(), watch, const_cast<char*>(device)) == 0) {
            // gpsd answers a poll at once with its newest position and sky, so the first
            // frame need not wait for the receiver's next report (up to a second at 1 Hz).
            // A failed send leaves the live reports, which follow anyway.
            if (gps_send(data.get(), "?POLL;\n") != 0) {
            }
            ending = Follow(*data);
        }
        if (Reachable())
            SetReachable(false);
        gps_close(data.get());
        return ending;
    }
};

GpsdSession::GpsdSession(GpsdAddress address, GpsdResolver resolver)
    : m_state(std::make_shared<State>(std::move(address), std::move(resolver)))
{
    m_thread = std::thread(&GpsdSession::Run, m_state);
}

GpsdSession::~GpsdSession() { Stop(); }

void GpsdSession::Stop()
{
    if (!m_thread.joinable())
        return;
    bool finished;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopRequested = true;
        const std::uint64_t one = 1;
        if (write(m_state->wakeFd, &one, sizeof one) < 0) {
            // Only a counter at its maximum refuses, and then it is signalled already.
        }
        finished = m_state->done.wait_for(lock, STOP_WAIT, [this] { return m_state->finished; });
    }
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

bool GpsdSession::IsConnected() const { return m_state->Reachable(); }

GpsSourceState GpsdSession::SourceState() const
{
    const auto now = std::chrono::steady_clock::now();
    GpsSourceState state;
    std::lock_guard lock(m_state->mutex);
    m_state->Settled(now).Ages(state, now);
    state.reachable = m_state->reachable;
    if (state.reachable)
        state.reachableForMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_state->reachableSince).count();
    state.where = m_state->where;
    return state;
}

std::vector<SatelliteInfo> GpsdSession::Satellites(std::chrono::milliseconds maxAge) const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_state->mutex);
    return m_state->Settled(now).Satellites(now, maxAge);
}

FixDetails GpsdSession::Details(std::chrono::milliseconds maxAge) const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_state->mutex);
    return m_state->Settled(now).Details(now, maxAge);
}

void GpsdSession::Snapshot(GPS_POSITION& record, std::chrono::milliseconds maxAge) const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_state->mutex);
    m_state->Settled(now).Fill(record, now, maxAge);
}

void GpsdSession::Run(std::shared_ptr<State> state)
{
    const std::string& where = state->where;
    // One line per outage, never one per attempt: "waiting" before gpsd first
    // answers (or after a loss, the loss's own line), "connected" once it answers.
    bool outageSaid = false;
    const char* device = state->address.device.empty() ? nullptr : state->address.device.c_str();
    unsigned int watch = WATCH_ENABLE | WATCH_JSON;
    if (device)
        watch |= WATCH_DEVICE;
    while (!state->StopRequested()) {
        std::string why;
        const std::vector<std::string> addresses = state->resolver(state->address.host, state->address.port, &why);
        if (addresses.empty()) {
            if (!outageSaid) {
                Notice("waiting for gpsd at " + where + ": cannot resolve " + state->address.host
                       + (why.empty() ? "" : ": " + why));
                outageSaid = true;
            }
            state->WaitForStop(RESOLVE_RETRY_DELAY);
            continue;
        }
        State::Ending ending = State::Ending::NoReport;
        for (const std::string& numeric : addresses) {
            ending = state->Attempt(numeric, watch, device);
            if (ending != State::Ending::NoReport || state->StopRequested())
                break;
        }
        if (ending == State::Ending::Stopped || state->StopRequested())
            break;
        if (ending == State::Ending::Lost) {
            Notice("connection to gpsd at " + where + " lost, retrying");
            outageSaid = true;
        } else if (!outageSaid) {
            Notice("waiting for gpsd at " + where);
            outageSaid = true;
        }
        state->WaitForStop(RECONNECT_DELAY);
    }
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
}
