// The program's side of the kelvane-sdl module.
#include "platform/sdl/SdlHostModule.h"

#include "platform/module/ProgramModule.h"
#include "platform/x11/DisplayLoss.h"

namespace {

// The program's state, lent to every host the module makes.
constexpr SdlHostProgram PROGRAM{GetWindowHost, SetWindowHost, WatchDisplayLoss, DisplayLost, MarkWindowClosing};

} // namespace

std::unique_ptr<IWindowHost> OpenSdlHostModule(const WindowOptions& options, std::string* error)
{
    // Loaded once: a second window of the same run meets the same module, or the same refusal.
    static std::string refusal;
    static const auto* const module = static_cast<const SdlHostModuleInterface*>(
        OpenProgramModule(SDL_HOST_MODULE_NAME, SDL_HOST_MODULE_ENTRY, SDL_HOST_MODULE_BUILD_ID, &refusal));
    if (!module) {
        *error = "SDL support could not be loaded: " + refusal;
        return nullptr;
    }
    return module->openHost(PROGRAM, options, error);
}
