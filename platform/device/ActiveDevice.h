#pragma once
// The one emulated device of this process. Set once at start-up (or by a test)
// before any platform layer is used.
#include "platform/device/DeviceProfile.h"

#include <filesystem>
#include <optional>
#include <string>

const DeviceProfile& ActiveDevice();
void SetActiveDevice(const DeviceProfile& profile);

// Makes `profile` the active device for the object's lifetime, then puts the earlier one back.
class ScopedActiveDevice {
public:
    explicit ScopedActiveDevice(const DeviceProfile& profile);
    ~ScopedActiveDevice();
    ScopedActiveDevice(const ScopedActiveDevice&) = delete;
    ScopedActiveDevice& operator=(const ScopedActiveDevice&) = delete;

private:
    DeviceProfile m_previous;
};

// The device root directory in which device paths resolve: the profile's root, else
// kelvane/device in $XDG_DATA_HOME, in $HOME/.local/share, or in .local/share of the
// home directory the password database gives. Never a folder other users share (where
// one could plant links): nullopt when the user has none of these.
std::optional<std::filesystem::path> DeviceRoot();

// Creates the program's own folder "\Program Files\Wayfen" in the device root,
// as the handheld's installer would; the application itself never creates folders.
// Every folder made is private to the user (0700); existing ones are left as they are.
// False, with the reason in *error when given, when it cannot be made.
bool InstallProgramFolder(std::string* error = nullptr);

// Maps a device path such as L"\\Program Files\\Wayfen\\GPSdata.txt" to a host
// path under DeviceRoot(). Empty, "." and ".." components are refused (nullopt),
// so no device path can leave the root.
std::optional<std::filesystem::path> ResolveDevicePath(const std::wstring& devicePath);

// The host device path a COM port name ("COM4:") is mapped to, if any.
std::optional<std::string> ResolveComPort(const std::wstring& portName);
