#pragma once
// The kelvane-modemmanager module's interface: the telephony layer loads the module
// (platform/module/ProgramModule.h) the first time a ModemManager line source is made,
// so a run whose profile reads no modem never maps libmm-glib and GIO.
#include "platform/telephony/LineDevices.h"

#include <cstdint>
#include <vector>

inline constexpr char MODEM_MANAGER_MODULE_NAME[] = "kelvane-modemmanager";
inline constexpr char MODEM_MANAGER_MODULE_ENTRY[] = "kelvane_modemmanager_module";
// Raised whenever ModemManagerModuleInterface, LineDevice or DeviceIdentityStrings change
// shape, so that the program refuses a module of an older build.
inline constexpr std::uint32_t MODEM_MANAGER_MODULE_VERSION = 1;

struct ModemManagerModuleInterface {
    // ListModemManagerLines (ModemManagerLines.h).
    std::vector<LineDevice> (*listLines)(int timeoutMs);
};

// Tests: ModemManager's lines come from `linked` (the in-process implementation, or a
// stand-in) instead of the module; null goes back to the module.
void SetModemManagerForTesting(const ModemManagerModuleInterface* linked);
