#pragma once
// A real gpsd for a test: on a free loopback port, reading its devices, in a
// temporary directory; ended by its own process id.
#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A loopback port nothing listens on at the moment of asking.
inline std::uint16_t FreeLoopbackPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0)
            close(s);
        return 0;
    }
    close(s);
    return ntohs(address.sin_port);
}

class GpsdProcess {
public:
    GpsdProcess(std::filesystem::path directory, std::uint16_t port, std::string device)
        : m_directory(std::move(directory)), m_port(port), m_devices{std::move(device)}
    {
    }
    // One gpsd serving several receivers.
    GpsdProcess(std::filesystem::path directory, std::uint16_t port, std::vector<std::string> devices)
        : m_directory(std::move(directory)), m_port(port), m_devices(std::move(devices))
    {
    }
    ~GpsdProcess() { Stop(); }
    GpsdProcess(const GpsdProcess&) = delete;
    GpsdProcess& operator=(const GpsdProcess&) = delete;

    // -b: never write to the device; -N: stay in the foreground (so the pid is
    // gpsd's own); -n: read the device without waiting for a client.
    bool Start()
    {
        const std::string port = std::to_string(m_port);
        const std::string control = (m_directory / "gpsd.sock").string();
        const std::string log = (m_directory / "gpsd.log").string();
        std::vector<std::string> args = {"gpsd", "-b", "-N", "-n", "-S", port, "-F", control};
        args.insert(args.end(), m_devices.begin(), m_devices.end());
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd < 0)
            return false;
        const bool started = m_gpsd.Start(args, logFd, logFd);
        close(logFd);
        m_running = started;
        return started;
    }

    // Ends gpsd by its pid: SIGTERM, then SIGKILL if it has not gone in 5 s.
    void Stop()
    {
        m_gpsd.End(std::chrono::seconds(5));
        m_running = false;
    }

    bool Running() const { return m_running; }

private:
    std::filesystem::path m_directory;
    std::uint16_t m_port;
    std::vector<std::string> m_devices;
    ChildProcess m_gpsd;
    bool m_running = false;
};
