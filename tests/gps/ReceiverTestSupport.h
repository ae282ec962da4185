#pragma once
// Shared pieces of the receiver tests: a temporary device root, the active
// device profile that picks the source, and rows put into the satellite table.
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"
#include "tests/support/SatelliteInfoPrint.h"
#include "tests/support/TemporaryDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* SERIAL_HANDSET = "351695012345678";

// Puts rows into the table as a source would have left them.
inline void SetTableRows(CGpsReceiver& receiver, const std::vector<SatelliteInfo>& rows)
{
    receiver.m_nInView = static_cast<std::int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        receiver.m_rgPrn[i] = rows[i].prn;
        receiver.m_rgElevation[i] = rows[i].elevation;
        receiver.m_rgAzimuth[i] = rows[i].azimuth;
        receiver.m_rgSnr[i] = rows[i].snr;
        receiver.m_rgUsed[i] = static_cast<std::uint8_t>(rows[i].used);
    }
}

// A temporary device root (so the reader's sentence log stays inside it) and
// a profile choosing the source: a serial number with the model prefix picks
// the serial reader, none picks the driver.
class CTestDevice {
public:
    explicit CTestDevice(const std::string& serialNumber = {})
    {
        profile.deviceRoot = Root().string();
        if (!serialNumber.empty()) {
            profile.identitySource = IdentitySource::Profile;
            profile.identity.serialNumber = serialNumber;
        }
        Apply();
    }
    ~CTestDevice()
    {
        SetActiveDevice(DeviceProfile{});
    }
    CTestDevice(const CTestDevice&) = delete;
    CTestDevice& operator=(const CTestDevice&) = delete;

    void Apply() { SetActiveDevice(profile); }
    const std::filesystem::path& Root() const { return m_root.Path(); }

    DeviceProfile profile;

private:
    TemporaryDirectory m_root{"kelvane-gps"};
};
