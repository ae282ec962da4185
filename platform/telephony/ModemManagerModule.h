#pragma once
// The kelvane-modemmanager module's interface: the telephony layer loads the module
// (platform/module/ProgramModule.h) the first time a ModemManager line source is made,
// so a run whose profile reads no modem never maps libmm-glib and GIO.
#include "platform/telephony/LineDevices.h"

#include <cstdint>
#include <vector>

inline constexpr char MODEM_MANAGER_MODULE_NAME[] = "kelvane-modemmanager";
inline constexpr char MODEM_MANAGER_MODULE_ENTRY[] = "kelvane_modemmanager_module";
// The interface's build id, made when the build is configured from this header and every
// header of ours it includes (ModemManagerModuleInterface, LineDevice,
// DeviceIdentityStrings...): a module whose interface differs in any of them is refused.
#ifndef KELVANE_MODEM_MANAGER_BUILD_ID
#error "KELVANE_MODEM_MANAGER_BUILD_ID comes from linking kelvane_modemmanager_build_id"
#endif
inline constexpr std::uint32_t MODEM_MANAGER_MODULE_BUILD_ID = KELVANE_MODEM_MANAGER_BUILD_ID;

struct ModemManagerModuleInterface {
    // ListModemManagerLines (ModemManagerLines.h).
    std::vector<LineDevice> (*listLines)(int timeoutMs);
};

// Tests: ModemManager's lines come from `linked` (the in-process implementation, or a
// stand-in) instead of the module; null goes back to the module.
void SetModemManagerForTesting(const ModemManagerModuleInterface* linked);
