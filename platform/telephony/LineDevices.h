#pragma once
// Where the telephony service's line devices come from: each backend lists the
// lines it knows, with the identity strings of the cellular general-information
// record. The list is taken once per telephony session (lineInitializeEx).
#include "platform/device/DeviceProfile.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr char CELLULAR_LINE_NAME[] = "Cellular Line";

struct LineDevice {
    std::string name; // UTF-8
    DeviceIdentityStrings identity;
};

class ILineDeviceSource {
public:
    virtual ~ILineDeviceSource() = default;
    virtual std::vector<LineDevice> ListLines() = 0;
};

// No telephony at all: zero line devices.
std::unique_ptr<ILineDeviceSource> MakeNoLineSource();
// One "Cellular Line" carrying the given strings.
std::unique_ptr<ILineDeviceSource> MakeProfileLineSource(const DeviceIdentityStrings& identity);
// ModemManager on the D-Bus system bus: one "Cellular Line" per modem, in object
// path order. No system bus, or no ModemManager on it, gives no lines; every bus
// exchange is bounded by timeoutMs in total. ModemManager is read through the
// kelvane-modemmanager module, loaded the first time; without it there are no lines.
std::unique_ptr<ILineDeviceSource> MakeModemManagerLineSource(int timeoutMs = 2000);

// The source the active device profile names.
std::unique_ptr<ILineDeviceSource> MakeLineSourceForActiveDevice();
