/*
 * Carries out the display and shell steps that the dialog reaches through ShellRules.
 * SetFullScreen depends on IsOldSmartphone, which needs both a platform type and a system version
 * and answers FALSE if either query fails.
 */
#include "app/Shell.h"

#include "platform/window/EmulatedShell.h"

#include <cwctype>

namespace {

// The flags the dashboard has always passed to SHFullScreen: 0x0002 hides the taskbar,
// 0x0008 the input panel button.
constexpr DWORD FULL_SCREEN_FLAGS = 0x000A;

constexpr wchar_t SMARTPHONE_PLATFORM[] = L"Smartphone";
constexpr wchar_t TASKBAR_CLASS[] = L"Tray";

// The platform-type query: success is a return of exactly 1.
bool QueryPlatformType(wchar_t (&type)[32])
{
    type[0] = L'\0';
    return SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(type), type, 0) == 1;
}

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    // The loop ends with the shorter string, and the final comparison then holds only if both have
    // ended: "Smart" against "Smartphone" compares the terminator with 'p'.
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    return *a == *b;
}

} // namespace

BOOL HasPlatformType()
{
    wchar_t type[32];
    return QueryPlatformType(type) ? TRUE : FALSE;
}

BOOL IsOldSmartphone()
{
    wchar_t type[32];
    if (!QueryPlatformType(type) || !EqualsIgnoringCase(type, SMARTPHONE_PLATFORM))
        return FALSE;
    OSVERSIONINFOW version;
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return FALSE;
    // 4.21 gives TRUE, while 5.1 fails on the major number alone.
    return version.dwMajorVersion <= 4u && version.dwMinorVersion <= 21u ? TRUE : FALSE;
}

void SetFullScreen(CWnd* pWnd)
{
    if (!pWnd)
        return;
    SHFullScreen(pWnd->m_hWnd, FULL_SCREEN_FLAGS);
    if (IsOldSmartphone()) {
        if (HWND tray = FindWindowW(TASKBAR_CLASS, nullptr))
            SetWindowPos(tray, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    pWnd->MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
}

void HideMenuBar(CWnd* pWnd)
{
    if (!pWnd)
        return;
    if (HWND menuBar = SHFindMenuBar(pWnd->m_hWnd))
        ShowWindow(menuBar, SW_HIDE);
}

void ResetDisplayOrientation()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_DISPLAYORIENTATION;
    // CDS_TEST changes nothing and only reports the current orientation in mode. If the call
    // leaves mode untouched, its zeroed field equals DMDO_0 and no reset follows.
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    if (mode.dmDisplayOrientation != DMDO_0) {
        mode.dmDisplayOrientation = DMDO_0;
        ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
    }
}
