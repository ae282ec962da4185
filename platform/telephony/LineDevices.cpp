#include "platform/telephony/LineDevices.h"

#include "platform/device/ActiveDevice.h"

namespace {

class NoLineSource final : public ILineDeviceSource {
public:
    std::vector<LineDevice> ListLines() override { return {}; }
};

class ProfileLineSource final : public ILineDeviceSource {
public:
    explicit ProfileLineSource(DeviceIdentityStrings identity) : m_identity(std::move(identity)) {}
    std::vector<LineDevice> ListLines() override { return {LineDevice{CELLULAR_LINE_NAME, m_identity}}; }

private:
    DeviceIdentityStrings m_identity;
};

} // namespace

std::unique_ptr<ILineDeviceSource> MakeNoLineSource() { return std::make_unique<NoLineSource>(); }

std::unique_ptr<ILineDeviceSource> MakeProfileLineSource(const DeviceIdentityStrings& identity)
{
    return std::make_unique<ProfileLineSource>(identity);
}

std::unique_ptr<ILineDeviceSource> MakeLineSourceForActiveDevice()
{
    DeviceProfile device = ActiveDevice();
    switch (device.identitySource) {
    case IdentitySource::Profile:
        return MakeProfileLineSource(device.identity);
    case IdentitySource::ModemManager:
        return MakeModemManagerLineSource();
    case IdentitySource::None:
        break;
    }
    return MakeNoLineSource();
}
