#pragma once
// The window model's process-wide objects under one owner, made and destroyed in one
// defined order: the window manager (focus, timers, queue, busy cursor) and the
// emulated shell's state (its taskbar and menu bar windows, the record of what the
// shell was asked). The shell's windows leave the manager before it goes.
//
// The program installs one for its run and tests install a fresh one to start from a
// clean model, each in one step (ScopedWindowSystem). Without an installed one a
// default serves that is never destroyed, so no window can reach a manager that the
// end of the process already took away, in whatever order the process ends.
#include <memory>

class WindowManager;
struct EmulatedShellState;

class WindowSystem {
public:
    WindowSystem();
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    WindowManager& Manager() { return *m_manager; }
    EmulatedShellState& Shell() { return *m_shell; }

private:
    std::unique_ptr<WindowManager> m_manager;
    std::unique_ptr<EmulatedShellState> m_shell; // its windows are registered with m_manager
};

// The installed window system, else the default one.
WindowSystem& CurrentWindowSystem();

// Installs `system` for the object's lifetime, then puts the earlier one back.
class ScopedWindowSystem {
public:
    explicit ScopedWindowSystem(WindowSystem& system);
    ~ScopedWindowSystem();
    ScopedWindowSystem(const ScopedWindowSystem&) = delete;
    ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

private:
    WindowSystem* m_previous;
};
