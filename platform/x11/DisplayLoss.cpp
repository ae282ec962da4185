#include "platform/x11/DisplayLoss.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_told{false};
std::atomic<bool> g_closing{false};
std::atomic<void (*)()> g_onLoss{nullptr};

void Say(const char* text)
{
    // A plain write: this runs inside Xlib, in the middle of some other call.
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
// Xlib makes every later call on it return at once. A toolkit with more than one
// connection (SDL wakes a waiting thread through a second one) comes back here as each
// breaks in turn: the host is told once.
void OnIoErrorExit(Display*, void*)
{
    g_lost = true;
    if (g_closing.load())
        _exit(1); // no wait for an answer that cannot come (see MarkWindowClosing)
    if (g_told.exchange(true))
        return;
    if (auto onLoss = g_onLoss.load())
        onLoss();
}

} // namespace

// Every X connection of the process gets the exit handler as it opens: a toolkit may
// open more than the window's, and Xlib reads a connection's exit handler before it
// calls the I/O error handler, too late to set it there. Defined in the program, this
// XOpenDisplay is the one the dynamic linker binds for the libraries as well; it opens
// through libX11's own.
extern "C" Display* XOpenDisplay(const char* name)
{
    using OpenDisplay = Display* (*)(const char*);
    static const auto libX11Open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display* display = libX11Open ? libX11Open(name) : nullptr;
    if (display)
        XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
    return display;
}

void WatchDisplayLoss(_XDisplay* display, void (*onLoss)())
{
    if (onLoss)
        g_onLoss = onLoss;
    XSetIOErrorHandler(OnIoError);
    if (display)
        XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
}

bool DisplayLost()
{
    return g_lost.load();
}

void MarkWindowClosing()
{
    g_closing = true;
}
