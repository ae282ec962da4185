#include "platform/gpsdriver/GpsdSession.h"

#include "core/Notice.h"
#include "platform/gpsdriver/GpsdReports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

namespace {

std::string HostPort(const GpsdAddress& address)
{
    // An IPv6 literal keeps its brackets, as the user writes it.
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

int PollMillis(std::chrono::milliseconds delay)
{
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
}

// After poll() found the socket readable but gps_read completed no report: true
// when the reason is that gpsd closed the connection (or the socket failed),
// false when only part of a report had arrived.
bool PeerClosed(int fd)
{
    char byte;
    const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

} // namespace

struct GpsdSession::State {
    explicit State(GpsdAddress a) : address(std::move(a)), reports(address.device)
    {
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~State() { close(wakeFd); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const GpsdAddress address;
    // Signalled once, by Stop; the thread's every wait includes it.
    int wakeFd = -1;

    mutable std::mutex mutex;
    std::condition_variable done; // thread finished
    bool stopRequested = false;
    bool finished = false;
    bool connected = false;
    GpsdReports reports;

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

    void SetConnected(bool up)
    {
        std::lock_guard lock(mutex);
        connected = up;
        if (!up)
            reports.Forget();
    }

    void Absorb(const gps_data_t& data, std::string_view json)
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex);
        reports.Absorb(data, json, now);
    }

    // Reads reports until gpsd goes away or a stop is requested; false when the
    // connection was lost. Sleeps in poll() between reports, with no timeout:
    // the thread wakes when gpsd sends something or Stop signals.
    bool Follow(gps_data_t& data)
    {
        const int fd = data.gps_fd;
        // gps_read must never block: with the socket non-blocking it reads what
        // has arrived and reports 0 when no whole report is there yet.
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
            return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The start of each report's text is enough to tell a deactivation.
        char message[512];
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (fds[1].revents != 0)
                return true;
            if (fds[0].revents == 0)
                continue;
            // libgps keeps what it read past the first report: take every whole
            // report now, or they would wait in its buffer for the next packet.
            bool any = false;
            for (;;) {
                errno = 0;
                // Each report states its own set bits only (see GpsdReports::Absorb).
                data.set = 0;
                message[0] = '\0';
                const int n = gps_read(&data, message, static_cast<int>(sizeof message));
                if (n < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                        break;
                    return false; // gpsd closed the connection (stopped or restarting), or the socket failed
                }
                if (n == 0)
                    break;
                any = true;
                Absorb(data, message);
            }
            if (!any && PeerClosed(fd))
                return false;
        }
    }
};

GpsdSession::GpsdSession(GpsdAddress address)
    : m_state(std::make_shared<State>(std::move(address)))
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

bool GpsdSession::IsConnected() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->connected;
}

void GpsdSession::Snapshot(GPS_POSITION& record, std::chrono::milliseconds maxAge) const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_state->mutex);
    m_state->reports.Fill(record, now, maxAge);
}

void GpsdSession::Run(std::shared_ptr<State> state)
{
    const std::string where = HostPort(state->address);
    // Said once before the first connection; after a loss the notice of the loss
    // already says that the session keeps trying.
    bool waitingSaid = false;
    const char* device = state->address.device.empty() ? nullptr : state->address.device.c_str();
    unsigned int watch = WATCH_ENABLE | WATCH_JSON;
    if (device)
        watch |= WATCH_DEVICE;
    while (!state->StopRequested()) {
        // gps_data_t is large (skyview and device lists); keep it off the thread's stack.
        auto data = std::make_unique<gps_data_t>();
        std::memset(data.get(), 0, sizeof *data);
        if (gps_open(state->address.host.c_str(), state->address.port.c_str(), data.get()) != 0) {
            if (!waitingSaid) {
                Notice("waiting for gpsd at " + where);
                waitingSaid = true;
            }
            state->WaitForStop(RECONNECT_DELAY);
            continue;
        }
        if (gps_stream(data.get(), watch, const_cast<char*>(device)) == 0) {
            state->SetConnected(true);
            Notice("connected to gpsd at " + where);
            const bool lost = !state->Follow(*data);
            state->SetConnected(false);
            if (lost && !state->StopRequested()) {
                Notice("connection to gpsd at " + where + " lost, retrying");
                waitingSaid = true;
            }
        }
        gps_close(data.get());
        if (!state->StopRequested())
            state->WaitForStop(RECONNECT_DELAY);
    }
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
}
