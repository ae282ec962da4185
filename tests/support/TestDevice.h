#pragma once
// A device of one test: its own temporary root and the active device profile.
#include "platform/device/ActiveDevice.h"
#include "tests/support/TemporaryDirectory.h"

#include <filesystem>
#include <string>

// A temporary device root (so the reader's sentence log stays inside it) and
// a profile choosing the source: a serial number with the model prefix picks
// the serial reader, none picks the driver.
class TestDevice {
public:
    explicit TestDevice(const std::string& serialNumber = {})
    {
        profile.deviceRoot = Root().string();
        if (!serialNumber.empty()) {
            profile.identitySource = IdentitySource::Profile;
            profile.identity.serialNumber = serialNumber;
        }
        Apply();
    }
    ~TestDevice()
    {
        SetActiveDevice(DeviceProfile{});
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    void Apply() { SetActiveDevice(profile); }
    const std::filesystem::path& Root() const { return m_root.Path(); }

    DeviceProfile profile;

private:
    TemporaryDirectory m_root{"kelvane-gps"};
};
