/*
 * Holds the process's device profile behind one mutex and turns device names into host ones.
 * DeviceRoot picks the host folder that stands for the device's file system, looking at the active
 * profile first and then at the user's environment and account. ResolveDevicePath and
 * InstallProgramFolder build on that folder, while ResolveComPort reads the profile's port map.
 * Nothing is cached, so a path resolved after the profile changes can land under another root.
 */
#include "platform/device/ActiveDevice.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_deviceMutex;
DeviceProfile g_device;

std::string Narrow(const std::wstring& text)
{
    // Device paths and port names are ASCII; a wider character cannot name a host file.
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // A NUL is refused too, because it would end the path early once it is passed on as a C
        // string.
        if (c <= 0 || c > 0x7F)
            return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// The user's home directory as the password database gives it, when it exists.
std::optional<std::filesystem::path> PasswordHome()
{
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are tested. The
    // strings of `entry` lie in `buffer`; the path returned below is a copy that outlives it.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(found->pw_dir, ec))
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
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

ScopedActiveDevice::ScopedActiveDevice(const DeviceProfile& profile)
{
    std::lock_guard lock(g_deviceMutex);
    // Taking the old profile and storing the new one happen under one lock, so no other setter can
    // slip in between and be lost. Nested objects must end in reverse order for the first profile
    // to come back.
    m_previous = std::exchange(g_device, profile);
}

ScopedActiveDevice::~ScopedActiveDevice()
{
    std::lock_guard lock(g_deviceMutex);
    g_device = std::move(m_previous);
}

std::optional<std::filesystem::path> DeviceRoot()
{
    const DeviceProfile& device = ActiveDevice();
    if (!device.deviceRoot.empty())
        return std::filesystem::path(device.deviceRoot);
    // A relative value is passed over and the next source tried; it would make the root depend on
    // the working directory.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        return std::filesystem::path(dataHome) / "kelvane" / "device";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "kelvane" / "device";
    if (std::optional<std::filesystem::path> home = PasswordHome())
        return *home / ".local" / "share" / "kelvane" / "device";
    return std::nullopt;
}

std::optional<std::filesystem::path> ResolveDevicePath(const std::wstring& devicePath)
{
    std::string path = Narrow(devicePath);
    if (path.empty() || path.front() != '\\')
        return std::nullopt;
    std::optional<std::filesystem::path> root = DeviceRoot();
    if (!root)
        return std::nullopt;
    std::filesystem::path result = *root;
    std::size_t start = 1;
    // The `<=` lets a trailing backslash yield one more, empty part: "\A\" gives "A", then start
    // is 3, equal to the size, and the empty part is refused. "\" alone is refused the same way.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // A slash inside a part would add host levels of its own, and a part starting with one
        // would replace the whole result in `/=`.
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
    std::optional<std::filesystem::path> root = DeviceRoot();
    if (!root) {
        if (error)
            *error = "no home directory for the device's files (XDG_DATA_HOME and HOME are unset and the "
                     "password database names no existing home)";
        return false;
    }
    const std::filesystem::path folder = *root / "Program Files" / "Wayfen";
    // Made one level at a time, so every folder made here is the user's alone.
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        // The first part of an absolute path is "/", which already exists and passes as EEXIST.
        if (mkdir(made.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        if (error)
            *error = made.string() + ": " + std::strerror(errno);
        return false;
    }
    // EEXIST is also what mkdir says when a plain file has the name, so the last level is checked
    // to be a folder.
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    if (error)
        *error = folder.string() + ": not a folder";
    return false;
}
