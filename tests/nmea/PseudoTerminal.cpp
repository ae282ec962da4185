/*
 * Gives tests a serial line and a device to go with it. Bytes written to the master end come out
 * at the slave path, which DeviceWithPort maps to COM4: under a temporary root. Closing the master
 * plays the pulled cable, and the destructors release descriptors and folder.
 */
#include "tests/nmea/PseudoTerminal.h"

#include "platform/device/ActiveDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    m_slavePath = name;
}

PseudoTerminal::~PseudoTerminal()
{
    CloseMaster();
    if (m_slave >= 0)
        close(m_slave);
}

void PseudoTerminal::Write(std::string_view bytes)
{
    // One write may take only part of the bytes, so the loop drops what was accepted and sends the
    // rest; a call interrupted by a signal is repeated.
    while (!bytes.empty()) {
        ssize_t written = write(m_master, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "write to pty master");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PseudoTerminal::CloseMaster()
{
    if (m_master >= 0) {
        close(m_master);
        // The -1 marks the end as closed, so the destructor does not close the descriptor again.
        m_master = -1;
    }
}

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp replaces the six X characters in place, so the string holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-nmea-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

DeviceWithPort::DeviceWithPort(const std::string& com4Path, bool withLogFolder)
{
    DeviceProfile profile;
    profile.deviceRoot = m_root.Path().string();
    if (!com4Path.empty())
        profile.portMap["COM4:"] = com4Path;
    SetActiveDevice(profile);
    if (withLogFolder)
        std::filesystem::create_directories(m_root.Path() / "Program Files" / "Wayfen");
}

std::filesystem::path DeviceWithPort::LogFile() const
{
    return m_root.Path() / "Program Files" / "Wayfen" / "GPSdata.txt";
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
