#include "platform/window/WindowSystem.h"

#include "platform/window/EmulatedShellState.h"
#include "platform/window/WindowManager.h"

namespace {

// The UI thread's; only it installs and uses window systems.
WindowSystem* g_installed = nullptr;

} // namespace

WindowSystem::WindowSystem()
    : m_manager(std::make_unique<WindowManager>()), m_shell(std::make_unique<EmulatedShellState>())
{
}

WindowSystem::~WindowSystem()
{
    // The shell's windows leave this manager (not whichever is current by now) and are
    // unbound, so their own destruction asks no manager at all.
    for (ShellWindow* window : {&m_shell->tray, &m_shell->menuBar}) {
        m_manager->Forget(window);
        window->m_hWnd = nullptr;
    }
    m_shell.reset();
    m_manager.reset();
}

WindowSystem& CurrentWindowSystem()
{
    if (g_installed)
        return *g_installed;
    // Never destroyed: see the header.
    static WindowSystem* const fallback = new WindowSystem;
    return *fallback;
}

ScopedWindowSystem::ScopedWindowSystem(WindowSystem& system) : m_previous(g_installed)
{
    g_installed = &system;
}

ScopedWindowSystem::~ScopedWindowSystem()
{
    g_installed = m_previous;
}
