#pragma once
// Test fixtures: a real pseudo-terminal standing in for the GPS chip's serial
// line, and a temporary device root with COM4: mapped to its slave.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Writes all bytes into the master side, as the chip sending them.
    void Write(std::string_view bytes);
    // Closes the master side: the cable is pulled.
    void CloseMaster();

    int Master() const { return m_master; }
    // The fixture's own descriptor on the slave, for reading back settings.
    int Slave() const { return m_slave; }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Makes the active device one whose root is a fresh temporary directory
// (with or without the "Program Files/Wayfen" folder) and whose COM4: is the
// given host path.
class DeviceWithPort {
public:
    explicit DeviceWithPort(const std::string& com4Path, bool withLogFolder = true);
    std::filesystem::path LogFile() const;
    const std::filesystem::path& Root() const { return m_root.Path(); }

private:
    TemporaryDirectory m_root;
};

// Waits for a condition, checking often; false when the limit passes first.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The file's bytes, exactly.
std::string ReadFileBytes(const std::filesystem::path& path);
