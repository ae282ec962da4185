#pragma once
// The kelvane-sdl module: the SDL window host (SdlHost.h) and, through it, libSDL2 with
// the forty-odd libraries Debian's build brings (PulseAudio, ALSA, Wayland, DRM...). The
// program loads it (platform/module/ProgramModule.h) only when SDL is the chosen host, so
// a run on the Xlib host never maps any of them.
//
// The module keeps no copy of the program's process-wide state: the window host the
// window model talks to and the watch on a lost X display stay the program's, lent to the
// module when a host is opened (SdlHostProgram).
#include "platform/display/WindowOptions.h"
#include "platform/window/WindowHost.h"

#include <cstdint>
#include <memory>
#include <string>

struct _XDisplay;

inline constexpr char SDL_HOST_MODULE_NAME[] = "kelvane-sdl";
inline constexpr char SDL_HOST_MODULE_ENTRY[] = "kelvane_sdl_module";
// The interface's build id, made when the build is configured from this header and every
// header of ours it includes (SdlHostModuleInterface, SdlHostProgram, WindowOptions,
// IWindowHost...): a module whose interface differs in any of them is refused.
#ifndef KELVANE_SDL_HOST_BUILD_ID
#error "KELVANE_SDL_HOST_BUILD_ID comes from linking kelvane_sdl_host_headers"
#endif
inline constexpr std::uint32_t SDL_HOST_MODULE_BUILD_ID = KELVANE_SDL_HOST_BUILD_ID;

// The program's own functions the host calls (platform/window/WindowHost.h,
// platform/x11/DisplayLoss.h).
struct SdlHostProgram {
    IWindowHost* (*getWindowHost)();
    void (*setWindowHost)(IWindowHost* host);
    void (*watchDisplayLoss)(_XDisplay* display, void (*onLoss)());
    bool (*displayLost)();
    void (*markWindowClosing)();
};

struct SdlHostModuleInterface {
    // Makes an SdlHost and opens its window: the host, or null with the reason in *error.
    // `program` must outlive every host the module makes.
    std::unique_ptr<IWindowHost> (*openHost)(const SdlHostProgram& program, const WindowOptions& options,
                                             std::string* error);
};

// The program's side: loads the module (once) and opens an SDL window through it. Null
// with the reason in *error when the module cannot be loaded ("SDL support could not be
// loaded: ...") or the window cannot be opened.
std::unique_ptr<IWindowHost> OpenSdlHostModule(const WindowOptions& options, std::string* error);
