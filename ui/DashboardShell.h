#pragma once
// What the dialog asks of the device's shell: whether the system names its platform, the
// full-screen hold, the menu bar and the display's orientation. The rules are the
// application's (app/Shell.h), which installs them for its run, as a windowing toolkit is
// handed its display driver; the dialog reaches the shell only through this. With none
// installed the dialog leaves the shell alone and behaves as on a system that names no
// platform type.
#include "platform/window/WinTypes.h"

class CWnd;

class DashboardShell {
public:
    virtual ~DashboardShell() = default;

    // TRUE when the system reports a platform type (the OK command then follows the focus).
    virtual BOOL HasPlatformType() = 0;
    // Full screen over the taskbar, the window over the whole screen (without repainting).
    virtual void SetFullScreen(CWnd* pWnd) = 0;
    // Hides the window's menu bar, when it has one.
    virtual void HideMenuBar(CWnd* pWnd) = 0;
    // Puts a turned display back at its native orientation.
    virtual void ResetDisplayOrientation() = 0;
};

// The installed shell, else one that does nothing.
DashboardShell& CurrentDashboardShell();

// Installs `shell` for the object's lifetime, then puts the earlier one back.
class ScopedDashboardShell {
public:
    explicit ScopedDashboardShell(DashboardShell& shell);
    ~ScopedDashboardShell();
    ScopedDashboardShell(const ScopedDashboardShell&) = delete;
    ScopedDashboardShell& operator=(const ScopedDashboardShell&) = delete;

private:
    DashboardShell* m_previous;
};
