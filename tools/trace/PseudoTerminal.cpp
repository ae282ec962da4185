/*
 * Opens a pseudo-terminal, feeds bytes into its master end and closes what it opened. Open has to
 * succeed before WriteAll, since both descriptors start at -1 and Open alone fills them.
 * CloseMaster gives up the master end early, while the slave descriptor is held until destruction.
 */
#include "tools/trace/PseudoTerminal.h"

#include "platform/serial/PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PseudoTerminal::CloseMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        // Back to -1, so that a second call or the destructor does not close a number since reused
        // for another file.
        m_master = -1;
    }
}

bool PseudoTerminal::Open(std::string* error)
{
    PseudoTerminalEnds ends;
    if (!OpenSerialPseudoTerminal(&ends)) {
        *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    m_master = ends.master;
    m_slave = ends.slave;
    m_slavePath = ends.slavePath;
    return true;
}

bool PseudoTerminal::WriteAll(const std::string& bytes, std::chrono::milliseconds stall, std::string* error)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        pollfd pfd{m_master, POLLOUT, 0};
        // The limit covers one wait, not the whole transfer: it starts afresh after each partial
        // write or signal.
        int ready = ::poll(&pfd, 1, static_cast<int>(stall.count()));
        if (ready == 0) {
            *error = "the reader stopped taking bytes";
            return false;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            *error = std::string("poll on the pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        ssize_t n = ::write(m_master, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            *error = std::string("write to the pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        // A write may be partial: 3 of 10 bytes taken leaves 7 for the next pass.
        written += static_cast<std::size_t>(n);
    }
    return true;
}
