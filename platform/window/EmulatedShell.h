#pragma once
// The emulated display and shell of the active device profile (platform/device/): the
// system queries and shell calls the dashboard makes, answered from the profile, and a
// record of what was asked so tests can read it. Screen size, orientation, platform
// type and OS version come from ActiveDevice(); ResetEmulatedShell() reloads them.
#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

// SystemParametersInfoW
inline constexpr UINT SPI_GETPLATFORMTYPE = 257;
// Fills pvParam (uiParam bytes of wide characters, terminated) with the platform type
// ("PocketPC", "Smartphone"); returns 1, or 0 when the device reports no platform type
// or the buffer is too small.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char16_t szCSDVersion[128] = {}; // the record's 16-bit characters
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
// Fills the record from the profile's version; FALSE when dwOSVersionInfoSize is wrong.
BOOL GetVersionExW(OSVERSIONINFOW* info);

// SHFullScreen
inline constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
inline constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
inline constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
inline constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
inline constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
inline constexpr DWORD SHFS_HIDESTARTICON = 0x0020;
BOOL SHFullScreen(HWND hwnd, DWORD dwState);

// The shell's extra controls; nothing to do here.
BOOL SHInitExtraControls();

// The window of class "Tray" (the taskbar) exists on Smartphone profiles.
HWND FindWindowW(const wchar_t* lpClassName, const wchar_t* lpWindowName);

// SetWindowPos on the emulated shell's windows (the "Tray" window's z-order).
extern const HWND HWND_TOP;
extern const HWND HWND_BOTTOM;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);

// The menu bar the framework gives a dialog on the Pocket PC shell; nullptr otherwise.
HWND SHFindMenuBar(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);

// SHDoneButton
inline constexpr DWORD SHDB_SHOW = 0x0001;
inline constexpr DWORD SHDB_HIDE = 0x0002;
BOOL SHDoneButton(HWND hwnd, DWORD dwState);

// GetSystemMetrics: the screen as the current orientation shows it.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int nIndex);

// ChangeDisplaySettingsEx with the orientation field.
inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
inline constexpr DWORD DMDO_0 = 0;
inline constexpr DWORD DMDO_90 = 1;
inline constexpr DWORD DMDO_180 = 2;
inline constexpr DWORD DMDO_270 = 4;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_RESET = 0x40000000;
inline constexpr long DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr long DISP_CHANGE_BADMODE = -2;
inline constexpr long DISP_CHANGE_BADPARAM = -5;

// The device's display-mode record: 192 bytes; only the fields used here are named.
struct DEVMODEW {
    char16_t dmDeviceName[32] = {};
    WORD dmSpecVersion = 0;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    std::uint8_t reserved1[108] = {};
    DWORD dmDisplayOrientation = 0;
    DWORD dmDisplayQuery = 0;
};
static_assert(sizeof(DEVMODEW) == 192);
// CDS_TEST with DM_DISPLAYORIENTATION fills dmDisplayOrientation with the current
// orientation; CDS_RESET with DM_DISPLAYORIENTATION sets it (DMDO_* values). Other
// uses return DISP_CHANGE_BADPARAM. No device name and no window are expected.
long ChangeDisplaySettingsEx(const wchar_t* lpszDeviceName, DEVMODEW* lpDevMode, HWND hwnd,
                             DWORD dwflags, void* lParam);

// What the emulated shell and display were asked, for tests.
struct EmulatedShellRecord {
    DWORD orientation = DMDO_0; // current display orientation (DMDO_*)
    int fullScreenCalls = 0;
    HWND fullScreenWindow = nullptr;
    DWORD lastFullScreenFlags = 0;
    bool taskbarHidden = false;
    bool startIconHidden = false;
    int trayToBottomCalls = 0;    // SetWindowPos(tray, HWND_BOTTOM, ...) with the expected flags
    UINT lastTrayPosFlags = 0;
    bool trayAtBottom = false;
    int orientationQueries = 0;
    int orientationChanges = 0;
    int doneButtonShows = 0;
    int doneButtonHides = 0;
    bool doneButtonShown = false;
    int foregroundCalls = 0;
    int menuBarHides = 0;
};
EmulatedShellRecord& EmulatedShell();
// Starts the record afresh from the active device profile (orientation from its degrees).
void ResetEmulatedShell();
// The screen size of the profile in the current orientation.
SIZE EmulatedScreenSize();
// True when the profile's platform type is "PocketPC" (ignoring case).
bool IsPocketPcShell();

// The framework gives a dialog an (empty, shown) menu bar on the Pocket PC shell and
// removes it with the dialog.
void AttachMenuBar(HWND owner);
void DetachMenuBar(HWND owner);
