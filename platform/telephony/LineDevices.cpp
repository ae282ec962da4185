#include "platform/telephony/LineDevices.h"

#include "platform/telephony/ModemManagerModule.h"

#include "core/Notice.h"
#include "platform/device/ActiveDevice.h"
#include "platform/module/ProgramModule.h"

#include <atomic>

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

std::atomic<const ModemManagerModuleInterface*> g_linkedModemManager{nullptr};

// Loaded once, on first use. A module that is missing or refused leaves ModemManager
// without modems, as when it is not on the bus, with one notice saying why.
const ModemManagerModuleInterface* ModemManagerModule()
{
    if (const ModemManagerModuleInterface* linked = g_linkedModemManager.load())
        return linked;
    static const ModemManagerModuleInterface* const loaded = [] {
        std::string error;
        const void* found = OpenProgramModule(MODEM_MANAGER_MODULE_NAME, MODEM_MANAGER_MODULE_ENTRY,
                                              MODEM_MANAGER_MODULE_BUILD_ID, &error);
        if (!found)
            Notice("ModemManager support could not be loaded, so no modem is read: " + error);
        return static_cast<const ModemManagerModuleInterface*>(found);
    }();
    return loaded;
}

class ModemManagerLineSource final : public ILineDeviceSource {
public:
    ModemManagerLineSource(const ModemManagerModuleInterface* module, int timeoutMs)
        : m_module(module), m_timeoutMs(timeoutMs)
    {
    }
    std::vector<LineDevice> ListLines() override
    {
        return m_module ? m_module->listLines(m_timeoutMs) : std::vector<LineDevice>{};
    }

private:
    const ModemManagerModuleInterface* m_module;
    int m_timeoutMs;
};

} // namespace

void SetModemManagerForTesting(const ModemManagerModuleInterface* linked) { g_linkedModemManager.store(linked); }

std::unique_ptr<ILineDeviceSource> MakeModemManagerLineSource(int timeoutMs)
{
    return std::make_unique<ModemManagerLineSource>(ModemManagerModule(), timeoutMs);
}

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
