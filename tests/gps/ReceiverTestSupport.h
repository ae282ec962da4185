#pragma once
// Shared pieces of the receiver tests: a temporary device root, the active
// device profile that picks the source, and a view of the satellite table.
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"
#include "tests/support/TemporaryDirectory.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

inline constexpr const char* SERIAL_HANDSET = "351695012345678";

struct Row {
    std::int32_t prn, elevation, azimuth, snr, used;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& r)
    {
        return out << "{" << r.prn << "," << r.elevation << "," << r.azimuth << "," << r.snr << "," << r.used << "}";
    }
};

inline std::vector<Row> TableRows(const CGpsReceiver& receiver)
{
    std::vector<Row> rows;
    for (int i = 0; i < receiver.m_nInView && i < SATELLITE_TABLE_ROWS; ++i)
        rows.push_back({receiver.m_rgPrn[i], receiver.m_rgElevation[i], receiver.m_rgAzimuth[i], receiver.m_rgSnr[i],
                        receiver.m_rgUsed[i]});
    return rows;
}

inline void SetTableRows(CGpsReceiver& receiver, const std::vector<Row>& rows)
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
