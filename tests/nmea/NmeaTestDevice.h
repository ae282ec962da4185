#pragma once
// Test fixtures: a temporary device root with COM4: mapped to a
// pseudo-terminal's slave, and waiting for the reader thread.
#include "tests/support/TestPseudoTerminal.h"
#include "tests/support/TemporaryDirectory.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

// Makes the active device one whose root is a fresh temporary directory
// (with or without the "Program Files/Wayfen" folder) and whose COM4: is the
// given host path.
class DeviceWithPort {
public:
    explicit DeviceWithPort(const std::string& com4Path, bool withLogFolder = true);
    std::filesystem::path LogFile() const;
    const std::filesystem::path& Root() const { return m_root.Path(); }

private:
    TemporaryDirectory m_root{"kelvane-nmea"};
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
