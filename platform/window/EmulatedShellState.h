#pragma once
// The emulated shell's own windows and record, owned by the window system
// (WindowSystem.h); only EmulatedShell.cpp and WindowSystem.cpp look inside.
#include "platform/window/CWnd.h"
#include "platform/window/EmulatedShell.h"

// A bare window of the emulated shell (the taskbar, a menu bar).
class ShellWindow : public CWnd {
public:
    ShellWindow() { m_hWnd = this; }
    void SetShown(bool shown) { m_state.shown = shown; }
    bool Shown() const { return m_state.shown; }
};

struct EmulatedShellState {
    ShellWindow tray;
    ShellWindow menuBar;
    HWND menuBarOwner = nullptr;
    bool initialised = false;
    EmulatedShellRecord record;
};
