// The entry of the kelvane-modemmanager module.
#include "platform/telephony/ModemManagerModule.h"

#include "platform/module/ModuleEntry.h"
#include "platform/telephony/ModemManagerLines.h"

#include <type_traits>

// The build id is reported even when the answer is null, so a refused caller can see which one the
// module has. The returned table is static and outlives the call.
KELVANE_MODULE_ENTRY const void* kelvane_modemmanager_module(std::uint32_t wanted, std::uint32_t* offered)
{
    static constexpr ModemManagerModuleInterface MODEM_MANAGER{ListModemManagerLines};
    *offered = MODEM_MANAGER_MODULE_BUILD_ID;
    return wanted == MODEM_MANAGER_MODULE_BUILD_ID ? &MODEM_MANAGER : nullptr;
}

static_assert(std::is_same_v<decltype(kelvane_modemmanager_module), ProgramModuleEntry>);
