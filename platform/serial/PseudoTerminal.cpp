/*
 * Builds a pseudo-terminal pair with openpty and hands out both descriptors; the slave one later
 * serves to flush unread input.
 */
#include "platform/serial/PseudoTerminal.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

bool OpenSerialPseudoTerminal(PseudoTerminalEnds* ends)
{
    termios raw{};
    // Otherwise the line discipline would echo input and hold it until a newline.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B4800);
    cfsetospeed(&raw, B4800);
    char name[PATH_MAX] = {};
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        return false;
    if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0 || fcntl(master, F_SETFD, FD_CLOEXEC) != 0 ||
        fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
        // The close calls may overwrite errno.
        const int reason = errno;
        close(master);
        close(slave);
        errno = reason;
        return false;
    }
    ends->master = master;
    ends->slave = slave;
    ends->slavePath = name;
    return true;
}

bool DiscardUnreadInput(int slave)
{
    // TCIFLUSH leaves output the slave has written alone.
    return tcflush(slave, TCIFLUSH) == 0;
}
