#pragma once
// Something answering on a gpsd port: a loopback listener that greets each client
// as gpsd does and then sends it the given report lines, again and again, whatever
// they say. For the driver's answer to reports no real gpsd would send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class StandInGpsd {
public:
    // `reports`: JSON lines without their newline, sent in turn to every client
    // after the greeting, the whole list once per `period`.
    explicit StandInGpsd(std::vector<std::string> reports, int periodMs = 100)
        : m_reports(std::move(reports)), m_periodMs(periodMs)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || m_wake < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || listen(m_listener, 4) != 0)
            throw std::runtime_error(std::string("stand-in gpsd: ") + std::strerror(errno));
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~StandInGpsd()
    {
        const std::uint64_t one = 1;
        if (write(m_wake, &one, sizeof one) < 0) {
            // Only a counter at its maximum refuses, and then it is signalled already.
        }
        m_thread.join();
        close(m_listener);
        close(m_wake);
    }
    StandInGpsd(const StandInGpsd&) = delete;
    StandInGpsd& operator=(const StandInGpsd&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    // False once the stop was asked for.
    bool Wait(int fd, int timeoutMs)
    {
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {fd, POLLIN, 0}};
        while (poll(fds, fd >= 0 ? 2 : 1, timeoutMs) < 0 && errno == EINTR) {
        }
        return fds[0].revents == 0;
    }

    static bool Send(int fd, const std::string& text)
    {
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    void Serve()
    {
        while (Wait(m_listener, -1)) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            bool up = Send(client, "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\","
                                   "\"proto_major\":3,\"proto_minor\":14}\r\n");
            while (up && Wait(-1, m_periodMs)) {
                for (const std::string& report : m_reports)
                    up = up && Send(client, report + "\r\n");
                // Whatever the client says (its ?WATCH) is read and dropped.
                char ignored[512];
                while (recv(client, ignored, sizeof ignored, MSG_DONTWAIT) > 0) {
                }
            }
            close(client);
        }
    }

    std::vector<std::string> m_reports;
    int m_periodMs;
    int m_listener = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};
