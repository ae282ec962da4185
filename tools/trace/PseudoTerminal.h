#pragma once
// The tool's end of a pseudo-terminal that the receiver opens as its COM port.
#include <chrono>
#include <string>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Open(std::string* error);
    const std::string& SlavePath() const { return m_slavePath; }

    // Writes every byte, waiting while the other side is slow; false when no
    // byte could be written for `stall`.
    bool WriteAll(const std::string& bytes, std::chrono::milliseconds stall, std::string* error);

    // Closes the tool's end, as a pulled cable: the reader's next read fails.
    void CloseMaster();

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the terminal lives until the receiver opens it
    std::string m_slavePath;
};
