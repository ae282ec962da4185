// The entry of the kelvane-sdl module, and the program's functions the host calls,
// answered by the program (SdlHostModule.h): the module links no window-host
// registration and no display-loss watch of its own.
#include "platform/sdl/SdlHostModule.h"

#include "platform/module/ModuleEntry.h"
#include "platform/sdl/SdlHost.h"
#include "platform/x11/DisplayLoss.h"

#include <type_traits>

namespace {

// Set before the first host is made; every call below comes from a host.
const SdlHostProgram* g_program = nullptr;

std::unique_ptr<IWindowHost> OpenHost(const SdlHostProgram& program, const WindowOptions& options,
                                      std::string* error)
{
    g_program = &program;
    auto host = std::make_unique<SdlHost>();
    if (!host->Open(options, error))
        return nullptr;
    return host;
}

} // namespace

IWindowHost* GetWindowHost()
{
    return g_program->getWindowHost();
}

void SetWindowHost(IWindowHost* host)
{
    g_program->setWindowHost(host);
}

void WatchDisplayLoss(_XDisplay* display, void (*onLoss)())
{
    g_program->watchDisplayLoss(display, onLoss);
}

bool DisplayLost()
{
    return g_program->displayLost();
}

void MarkWindowClosing()
{
    g_program->markWindowClosing();
}

KELVANE_MODULE_ENTRY const void* kelvane_sdl_module(std::uint32_t wanted, std::uint32_t* offered)
{
    static constexpr SdlHostModuleInterface SDL_HOST{OpenHost};
    *offered = SDL_HOST_MODULE_BUILD_ID;
    return wanted == SDL_HOST_MODULE_BUILD_ID ? &SDL_HOST : nullptr;
}

static_assert(std::is_same_v<decltype(kelvane_sdl_module), ProgramModuleEntry>);
