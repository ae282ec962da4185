#pragma once
// Loopback servers that stand in for a gpsd in tests: a scripted one that talks
// to each client in turn, and an address that never answers (a listening socket
// whose accept queue is full, so a connect to it neither completes nor fails).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

// A TCP socket bound to 127.0.0.1 on a free port, not yet listening; -1 on failure.
inline int BoundSocket(std::uint16_t* port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return s;
}

// Every byte of `text`, or false once the client has gone.
inline bool SendAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace loopback

// gpsd's greeting and its answers to a watch, as a gpsd without receivers sends them.
inline const std::string GPSD_VERSION =
    R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})" "\n";
inline const std::string GPSD_NO_DEVICES = R"({"class":"DEVICES","devices":[]})" "\n";
inline const std::string GPSD_WATCH = R"({"class":"WATCH","enable":true,"json":true,"nmea":false})" "\n";

// Accepts one client after another on 127.0.0.1 and runs the script with each
// (its socket, and a flag that turns true when the server is ending); the
// connection closes when the script returns.
class StandInGpsd {
public:
    using Script = std::function<void(int client, const std::atomic<bool>& ending)>;

    // Listens at once, or only from Listen() when `listenNow` is false (a
    // daemon that starts late: until then connects are refused).
    explicit StandInGpsd(Script script, bool listenNow = true) : m_script(std::move(script))
    {
        m_listener = loopback::BoundSocket(&m_port);
        if (m_listener >= 0 && pipe2(m_wake, O_CLOEXEC) == 0) {
            m_thread = std::thread([this] { Serve(); });
            if (listenNow)
                Listen();
        }
    }
    ~StandInGpsd()
    {
        m_ending = true;
        if (m_wake[1] >= 0 && write(m_wake[1], "x", 1) < 0) {
        }
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                close(fd);
    }
    StandInGpsd(const StandInGpsd&) = delete;
    StandInGpsd& operator=(const StandInGpsd&) = delete;

    void Listen()
    {
        listen(m_listener, 8);
        m_listening = true;
    }
    bool Ok() const { return m_thread.joinable(); }
    std::uint16_t Port() const { return m_port; }
    // Clients accepted so far.
    int Accepted() const { return m_accepted.load(); }

    // Waits up to `limit` while the server is not ending; false when it is.
    static bool Pause(const std::atomic<bool>& ending, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!ending.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !ending.load();
    }

private:
    static bool HungUp(int client)
    {
        pollfd p{client, POLLRDHUP, 0};
        return poll(&p, 1, 100) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

    void Serve()
    {
        while (!m_ending.load()) {
            pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, m_listening.load() ? -1 : 20) < 0 || fds[1].revents != 0)
                break;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_accepted;
            // The driver tries each address with a connection it closes at once
            // before libgps connects: such a client has gone and gets no script.
            if (!HungUp(client))
                m_script(client, m_ending);
            close(client);
        }
    }

    Script m_script;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_listening{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// A loopback address that never answers: the listener takes no client, and its
// accept queue is filled by connections of its own, so a further connect stays
// unanswered (the kernel drops its handshake) until the system gives up on it.
class UnansweredAddress {
public:
    UnansweredAddress()
    {
        m_listener = loopback::BoundSocket(&m_port);
        if (m_listener < 0 || listen(m_listener, 0) != 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        // Fill the queue: connect until one connect no longer completes.
        for (int i = 0; i < 64 && !m_full; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (c < 0)
                break;
            m_fillers.push_back(c);
            if (connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            pollfd p{c, POLLOUT, 0};
            m_full = poll(&p, 1, 300) == 0;
        }
    }
    ~UnansweredAddress()
    {
        for (int c : m_fillers)
            close(c);
        if (m_listener >= 0)
            close(m_listener);
    }
    UnansweredAddress(const UnansweredAddress&) = delete;
    UnansweredAddress& operator=(const UnansweredAddress&) = delete;

    // True once a connect to it was seen to hang.
    bool Ok() const { return m_full; }
    std::uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    std::uint16_t m_port = 0;
    bool m_full = false;
    std::vector<int> m_fillers;
};
