#pragma once
// The process-wide settings of one run of the dashboard, installed in one step and put back
// in one step, in a defined order: the active device, the registry's hive, the font cache,
// the window system (the window manager and the shell's tray, menu bar and record), the
// shell rules the dialog calls and the loader of the program's pictures. Each layer keeps
// its own piece behind its own scoped installer and sees only that; this object only holds
// them together. Members are made in the order written and end in the reverse order, so the
// windows end before the device they were made for.
//
// The program makes one for its run; a test makes a fresh one to start from a clean process.
#include "app/Shell.h"
#include "platform/device/ActiveDevice.h"
#include "platform/gdi/FontRasterizer.h"
#include "platform/registry/Registry.h"
#include "platform/window/CButton.h"
#include "platform/window/WindowSystem.h"

#include <filesystem>

class DashboardSystem {
public:
    // `hiveFile` empty: the registry's default hive.
    explicit DashboardSystem(const DeviceProfile& device, const std::filesystem::path& hiveFile = {});
    ~DashboardSystem();
    DashboardSystem(const DashboardSystem&) = delete;
    DashboardSystem& operator=(const DashboardSystem&) = delete;

    WindowSystem& Windows() { return m_windows; }
    FontCache& Fonts() { return m_fonts; }

private:
    ScopedActiveDevice m_device; // first: the shell's record is read from the device
    ScopedRegistryHive m_hive;
    FontCache m_fonts;
    ScopedFontCache m_installedFonts;
    WindowSystem m_windows;
    ScopedWindowSystem m_installedWindows;
    ShellRules m_shell;
    ScopedDashboardShell m_installedShell;
    ScopedResourceBitmapLoader m_pictures;
};

// The program's embedded artwork, as the window model's picture loader.
bool LoadArtworkBitmap(UINT id, CBitmap& out);
