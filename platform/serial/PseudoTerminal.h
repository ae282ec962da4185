#pragma once
// A pseudo-terminal standing in for a serial GPS: what a program writes into
// the master, a reader of the slave path receives as from a 4800-baud line.
#include <string>

struct PseudoTerminalEnds {
    int master = -1;
    int slave = -1;
    std::string slavePath; // /dev/pts/N
};

// Opens one, raw at 4800 baud, with the master non-blocking and both ends
// close-on-exec. The caller keeps the slave open too, so a reader closing and
// reopening it never hangs the terminal up. False when it cannot, with errno
// set and nothing left open.
bool OpenSerialPseudoTerminal(PseudoTerminalEnds* ends);

// Drops what has arrived at the slave end and nobody has read yet, the way an
// overrun loses it on a real line. False when it cannot, with errno set.
bool DiscardUnreadInput(int slave);
