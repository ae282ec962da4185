#include "platform/sdl/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_quitQueued{false};
std::atomic<bool> g_closing{false};

void Say(const char* text)
{
    // A plain write: this runs inside Xlib, in the middle of some SDL call.
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Called by Xlib first: a connection broke. Returning hands over to the exit handler.
int OnIoError(Display*)
{
    if (!g_lost.exchange(true))
        Say("kelvane: the X display went away; ending\n");
    return 0;
}

// Called by Xlib in place of exit(1); returning leaves the connection marked dead, and
// Xlib makes every later call on it return at once. The queued SDL_QUIT ends the
// dialog's wait. SDL wakes that wait through another of its connections, which breaks
// in turn and comes back here: the event is queued once.
void OnIoErrorExit(Display*, void*)
{
    g_lost = true;
    if (g_closing.load())
        _exit(1); // no wait for an answer that cannot come (see MarkWindowClosing)
    if (g_quitQueued.exchange(true))
        return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace

// Every X connection of the process gets the exit handler as it opens: SDL opens more
// than the window's (it wakes a waiting thread through a second one), and Xlib reads a
// connection's exit handler before it calls the I/O error handler, too late to set it
// there. Defined in the program, this XOpenDisplay is the one the dynamic linker binds
// for SDL as well; it opens through libX11's own.
extern "C" Display* XOpenDisplay(const char* name)
{
    using OpenDisplay = Display* (*)(const char*);
    static const auto libX11Open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display* display = libX11Open ? libX11Open(name) : nullptr;
    if (display)
        XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
    return display;
}

bool WatchDisplayLoss(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
    return true;
}

bool DisplayLost()
{
    return g_lost.load();
}

void MarkWindowClosing()
{
    g_closing = true;
}
