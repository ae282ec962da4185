#pragma once
// The dashboard's hold on the device's display and shell: full screen over the taskbar
// and Start icon, the menu bar hidden, the window in the foreground, the Done button,
// and the display kept at its native orientation.
#include "platform/window/CWnd.h"
#include "ui/DashboardShell.h"

// TRUE when the system reports a platform type.
BOOL HasPlatformType();
// TRUE on a Smartphone whose system version is at most 4.21 (major <= 4 and
// minor <= 21, compared unsigned).
BOOL IsOldSmartphone();
// Hides the taskbar and Start icon, sends the "Tray" window to the bottom on an old
// Smartphone, and moves the window over the whole screen (without repainting).
void SetFullScreen(CWnd* pWnd);
// Hides the window's menu bar, when it has one.
void HideMenuBar(CWnd* pWnd);
// A display at 90, 180 or 270 degrees is set back to 0 degrees.
void ResetDisplayOrientation();

// These rules as the dialog's shell (ui/DashboardShell.h); DashboardSystem installs them.
class ShellRules final : public DashboardShell {
public:
    BOOL HasPlatformType() override { return ::HasPlatformType(); }
    void SetFullScreen(CWnd* pWnd) override { ::SetFullScreen(pWnd); }
    void HideMenuBar(CWnd* pWnd) override { ::HideMenuBar(pWnd); }
    void ResetDisplayOrientation() override { ::ResetDisplayOrientation(); }
};
