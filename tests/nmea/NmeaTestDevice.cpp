/*
 * Sets up a throwaway device folder, makes it the active device with COM4: led to a given host
 * path, and reads back the log written there.
 */
#include "tests/nmea/NmeaTestDevice.h"

#include "platform/device/ActiveDevice.h"

#include <fstream>
#include <iterator>

DeviceWithPort::DeviceWithPort(const std::string& com4Path, bool withLogFolder)
{
    DeviceProfile profile;
    profile.deviceRoot = m_root.Path().string();
    // An empty path leaves COM4: unmapped, giving a device without that port.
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
