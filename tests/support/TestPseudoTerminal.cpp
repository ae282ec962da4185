#include "tests/support/TestPseudoTerminal.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TestPseudoTerminal::TestPseudoTerminal(SlaveMode mode)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    // A child process a test starts must not inherit them: holding the slave,
    // it would be another program that has the port open.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = name;
    if (mode == SlaveMode::Raw) {
        termios settings{};
        tcgetattr(m_slave, &settings);
        cfmakeraw(&settings);
        tcsetattr(m_slave, TCSANOW, &settings);
    }
}

TestPseudoTerminal::~TestPseudoTerminal()
{
    CloseMaster();
    if (m_slave >= 0)
        close(m_slave);
}

void TestPseudoTerminal::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(m_master, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // A test may have made the master non-blocking.
            if (errno == EAGAIN) {
                pollfd ready{m_master, POLLOUT, 0};
                poll(&ready, 1, 100);
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "write to pty master");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TestPseudoTerminal::CloseMaster()
{
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}
