#pragma once
// A pseudo-terminal standing in for the GPS chip's serial port: the program
// opens the slave path as its COM port and the test writes NMEA into the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

class CPseudoTerminal {
public:
    CPseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_slavePath = name;
        // Our own slave descriptor keeps the terminal alive between the
        // program's opens; a raw mode means nothing is echoed back to us.
        termios settings{};
        tcgetattr(m_slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(m_slave, TCSANOW, &settings);
    }
    ~CPseudoTerminal()
    {
        if (m_slave >= 0)
            close(m_slave);
        if (m_master >= 0)
            close(m_master);
    }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }

    // Writes everything, waiting while the terminal's buffer is full.
    bool Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = write(m_master, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN)
                    return false;
                pollfd p{m_master, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads and throws away whatever the program wrote towards the chip.
    void Drain()
    {
        char buffer[512];
        pollfd p{m_master, POLLIN, 0};
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(m_master, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// A capture as a serial receiver sends it: '#' lines dropped, every line
// ending in CR LF whatever the file used (CR LF, LF or a bare CR).
inline std::string CaptureAsSerialStream(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::string out;
    std::string line;
    const auto flush = [&] {
        if (!line.empty() && line.front() != '#')
            out += line + "\r\n";
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            flush();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    flush();
    return out;
}
