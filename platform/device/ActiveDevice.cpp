#include "platform/device/ActiveDevice.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_deviceMutex;
DeviceProfile g_device;

std::string Narrow(const std::wstring& text)
{
    // Device paths and port names are ASCII; a wider character cannot name a host file.
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c <= 0 || c > 0x7F)
            return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

const DeviceProfile& ActiveDevice()
{
    std::lock_guard lock(g_deviceMutex);
    return g_device;
}

void SetActiveDevice(const DeviceProfile& profile)
{
    std::lock_guard lock(g_deviceMutex);
    g_device = profile;
}

std::filesystem::path DeviceRoot()
{
    const DeviceProfile& device = ActiveDevice();
    if (!device.deviceRoot.empty())
        return device.deviceRoot;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        return std::filesystem::path(dataHome) / "kelvane" / "device";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "kelvane" / "device";
    return std::filesystem::path("/tmp") / "kelvane-device";
}

std::optional<std::filesystem::path> ResolveDevicePath(const std::wstring& devicePath)
{
    std::string path = Narrow(devicePath);
    if (path.empty() || path.front() != '\\')
        return std::nullopt;
    std::filesystem::path result = DeviceRoot();
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return std::nullopt;
        result /= part;
        start = end + 1;
    }
    return result;
}

std::optional<std::string> ResolveComPort(const std::wstring& portName)
{
    std::string name = Narrow(portName);
    const DeviceProfile& device = ActiveDevice();
    auto it = device.portMap.find(name);
    if (it == device.portMap.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

bool InstallProgramFolder(std::string* error)
{
    std::filesystem::path folder = DeviceRoot() / "Program Files" / "Wayfen";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec && std::filesystem::is_directory(folder, ec))
        return true;
    if (error)
        *error = folder.string() + ": " + (ec ? ec.message() : std::string("not a folder"));
    return false;
}
