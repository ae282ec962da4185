#pragma once
// A real pseudo-terminal standing in for the GPS chip's serial line: the
// program opens the slave path as its COM port and the test writes NMEA into
// the master.
#include <string>
#include <string_view>

class TestPseudoTerminal {
public:
    enum class SlaveMode {
        // As openpty leaves it (echoing, line-buffered), so a test can see
        // whether the port under test set the line up itself.
        AsOpened,
        // Raw from the start: nothing written to the master echoes back into
        // it between the program's opens.
        Raw,
    };

    explicit TestPseudoTerminal(SlaveMode mode = SlaveMode::AsOpened);
    ~TestPseudoTerminal();
    TestPseudoTerminal(const TestPseudoTerminal&) = delete;
    TestPseudoTerminal& operator=(const TestPseudoTerminal&) = delete;

    // Writes all bytes into the master side, as the chip sending them, waiting
    // while the terminal's buffer is full; throws std::system_error on failure.
    void Write(std::string_view bytes);
    // Closes the master side: the cable is pulled.
    void CloseMaster();

    int Master() const { return m_master; }
    // The fixture's own descriptor on the slave: it keeps the terminal alive
    // between the program's opens, and lets a test read back settings.
    int Slave() const { return m_slave; }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
