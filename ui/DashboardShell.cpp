/*
 * Keeps the current shell in one pointer that scopes swap and put back, and answers with a
 * do-nothing shell while it is null.
 */
#include "ui/DashboardShell.h"

namespace {

class NoShell final : public DashboardShell {
public:
    BOOL HasPlatformType() override { return FALSE; }
    void SetFullScreen(CWnd*) override {}
    void HideMenuBar(CWnd*) override {}
    void ResetDisplayOrientation() override {}
};

// The user-interface thread's; only it installs and uses the shell.
DashboardShell* g_installed = nullptr;

} // namespace

DashboardShell& CurrentDashboardShell()
{
    static NoShell none;
    return g_installed ? *g_installed : none;
}

ScopedDashboardShell::ScopedDashboardShell(DashboardShell& shell) : m_previous(g_installed)
{
    g_installed = &shell;
}

// Scopes must end in reverse order, or an ended scope's shell becomes current again.
ScopedDashboardShell::~ScopedDashboardShell()
{
    g_installed = m_previous;
}
