/*
 * Answers shell and display calls from the active device profile and records them. State() finds
 * the current window system's data; EmulatedShell() fills the record on first use, so code that
 * needs the record goes through it. Orientation starts from the profile, is changed by
 * ChangeDisplaySettingsEx and decides the size that EmulatedScreenSize and GetSystemMetrics
 * report. The tray and menu bar are handled here, while calls on other windows pass to CWnd or
 * WindowManager.
 */
#include "platform/window/EmulatedShell.h"

#include "platform/device/ActiveDevice.h"
#include "platform/window/CWnd.h"
#include "platform/window/EmulatedShellState.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowSystem.h"

#include <cwctype>
#include <string>

const HWND HWND_TOP = nullptr;
// A marker value, only compared with hwndInsertAfter and not followed as a pointer.
const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::uintptr_t{1});

namespace {

// The shell's windows and record belong to the current window system.
EmulatedShellState& State()
{
    return CurrentWindowSystem().Shell();
}

bool EqualsIgnoringCase(const std::string& a, const wchar_t* b)
{
    std::size_t i = 0;
    // The unsigned char cast keeps bytes above 127 from turning negative before towlower.
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(static_cast<unsigned char>(a[i])) != std::towlower(b[i]))
            return false;
    // Both must end together, or "Tray" would match a longer name that begins with it.
    return i == a.size() && !b[i];
}

DWORD OrientationFromDegrees(int degrees)
{
    // Brings any angle into 0 to 359, since % keeps the sign: -90 becomes 270 and 450 becomes 90.
    // Angles off the quarter turns, such as 45, count as upright.
    switch (((degrees % 360) + 360) % 360) {
    case 90:
        return DMDO_90;
    case 180:
        return DMDO_180;
    case 270:
        return DMDO_270;
    default:
        return DMDO_0;
    }
}

bool IsSmartphoneShell()
{
    return EqualsIgnoringCase(ActiveDevice().platformType, L"Smartphone");
}

} // namespace

EmulatedShellRecord& EmulatedShell()
{
    if (!State().initialised)
        ResetEmulatedShell();
    return State().record;
}

// Clears counters and flags and shows the tray again; the menu bar and its owner stay as they are.
void ResetEmulatedShell()
{
    State().initialised = true;
    State().record = EmulatedShellRecord{};
    State().record.orientation = OrientationFromDegrees(ActiveDevice().orientationDegrees);
    State().tray.SetShown(true);
}

SIZE EmulatedScreenSize()
{
    const DeviceProfile& device = ActiveDevice();
    const DWORD orientation = EmulatedShell().orientation;
    // The profile's size is the upright one, so a quarter turn swaps it: 240 x 320 reads as 320 x
    // 240.
    if (orientation == DMDO_90 || orientation == DMDO_270)
        return SIZE{device.screenHeight, device.screenWidth};
    return SIZE{device.screenWidth, device.screenHeight};
}

bool IsPocketPcShell()
{
    return EqualsIgnoringCase(ActiveDevice().platformType, L"PocketPC");
}

void AttachMenuBar(HWND owner)
{
    // There is one menu bar, so the latest dialog takes it over, and it is shown again even if it
    // had been hidden.
    State().menuBarOwner = owner;
    State().menuBar.SetShown(true);
}

void DetachMenuBar(HWND owner)
{
    // Only the present owner gives the bar up; a dialog that ends after another has attached does
    // not take it away.
    if (State().menuBarOwner == owner)
        State().menuBarOwner = nullptr;
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT)
{
    if (uiAction != SPI_GETPLATFORMTYPE || !pvParam)
        return FALSE;
    const std::string& type = ActiveDevice().platformType;
    if (type.empty())
        return FALSE;
    // uiParam counts bytes. "PocketPC" needs 9 characters with its terminator, so 36 bytes where
    // wchar_t has 4. A buffer that is too small is left untouched.
    const std::size_t capacity = uiParam / sizeof(wchar_t);
    if (type.size() + 1 > capacity)
        return FALSE;
    auto* buffer = static_cast<wchar_t*>(pvParam);
    for (std::size_t i = 0; i < type.size(); ++i)
        buffer[i] = static_cast<unsigned char>(type[i]);
    buffer[type.size()] = L'\0';
    return 1;
}

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return FALSE;
    const DeviceProfile& device = ActiveDevice();
    *info = OSVERSIONINFOW{};
    // The reset above cleared the size as well; restoring it lets the caller pass the same record
    // again.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info->dwMajorVersion = device.osMajor;
    info->dwMinorVersion = device.osMinor;
    info->dwPlatformId = 3; // VER_PLATFORM_WIN32_CE
    return TRUE;
}

BOOL SHFullScreen(HWND hwnd, DWORD dwState)
{
    EmulatedShellRecord& record = EmulatedShell();
    ++record.fullScreenCalls;
    record.fullScreenWindow = hwnd;
    record.lastFullScreenFlags = dwState;
    // Each bit acts alone, and absent bits leave their state as it was. The show bits are tested
    // after the hide bits, so show wins if both are set. The SIP button bits are only kept in
    // lastFullScreenFlags.
    if (dwState & SHFS_HIDETASKBAR)
        record.taskbarHidden = true;
    if (dwState & SHFS_SHOWTASKBAR)
        record.taskbarHidden = false;
    if (dwState & SHFS_HIDESTARTICON)
        record.startIconHidden = true;
    if (dwState & SHFS_SHOWSTARTICON)
        record.startIconHidden = false;
    return TRUE;
}

BOOL SHInitExtraControls()
{
    return TRUE;
}

HWND FindWindowW(const wchar_t* lpClassName, const wchar_t*)
{
    // The window title is ignored, and a null class name finds nothing.
    if (lpClassName && IsSmartphoneShell() && EqualsIgnoringCase("Tray", lpClassName))
        return &State().tray;
    return nullptr;
}

BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    if (!hwnd)
        return FALSE;
    // The tray has no place or size here: only the flags and a move to the bottom are recorded,
    // and the latter only when SWP_NOZORDER is absent.
    if (hwnd == &State().tray) {
        EmulatedShellRecord& record = EmulatedShell();
        record.lastTrayPosFlags = uFlags;
        if (!(uFlags & SWP_NOZORDER) && hwndInsertAfter == HWND_BOTTOM) {
            record.trayAtBottom = true;
            ++record.trayToBottomCalls;
        }
        return TRUE;
    }
    if (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE)) {
        RECT rect;
        hwnd->GetWindowRect(&rect);
        if (!(uFlags & SWP_NOMOVE)) {
            // Right and bottom shift by the distance moved, so they must be updated while left and
            // top still hold the old place: going from left 10, right 50 to x = 20 gives right 60.
            // The size step then measures from the new corner.
            rect.right += x - rect.left;
            rect.bottom += y - rect.top;
            rect.left = x;
            rect.top = y;
        }
        if (!(uFlags & SWP_NOSIZE)) {
            rect.right = rect.left + cx;
            rect.bottom = rect.top + cy;
        }
        hwnd->MoveWindow(&rect, TRUE);
    }
    return TRUE;
}

HWND SHFindMenuBar(HWND hwnd)
{
    // The null test is needed because an unowned bar has a null owner, which a null hwnd would
    // match.
    return hwnd && State().menuBarOwner == hwnd ? &State().menuBar : nullptr;
}

BOOL ShowWindow(HWND hwnd, int nCmdShow)
{
    if (!hwnd)
        return FALSE;
    if (hwnd == &State().menuBar) {
        const BOOL wasShown = State().menuBar.Shown() ? TRUE : FALSE;
        State().menuBar.SetShown(nCmdShow != SW_HIDE);
        // Each hide request counts, even when the bar is already hidden.
        if (nCmdShow == SW_HIDE)
            ++EmulatedShell().menuBarHides;
        return wasShown;
    }
    return hwnd->ShowWindow(nCmdShow);
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // Counted before the null test, so refused calls are in the record too.
    ++EmulatedShell().foregroundCalls;
    if (!hwnd)
        return FALSE;
    WindowManager::Instance().SetForegroundWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return WindowManager::Instance().Foreground();
}

BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!hwnd)
        return FALSE;
    hwnd->MoveWindow(x, y, nWidth, nHeight, bRepaint);
    return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD dwState)
{
    if (!hwnd)
        return FALSE;
    EmulatedShellRecord& record = EmulatedShell();
    // Compared as a whole value: both bits together match neither case, and the call returns FALSE
    // unrecorded.
    if (dwState == SHDB_SHOW) {
        ++record.doneButtonShows;
        record.doneButtonShown = true;
        return TRUE;
    }
    if (dwState == SHDB_HIDE) {
        ++record.doneButtonHides;
        record.doneButtonShown = false;
        return TRUE;
    }
    return FALSE;
}

int GetSystemMetrics(int nIndex)
{
    const SIZE screen = EmulatedScreenSize();
    switch (nIndex) {
    case SM_CXSCREEN:
        return screen.cx;
    case SM_CYSCREEN:
        return screen.cy;
    default:
        return 0;
    }
}

long ChangeDisplaySettingsEx(const wchar_t* lpszDeviceName, DEVMODEW* lpDevMode, HWND hwnd, DWORD dwflags,
                             void* lParam)
{
    if (lpszDeviceName || !lpDevMode || hwnd || lParam || !(lpDevMode->dmFields & DM_DISPLAYORIENTATION))
        return DISP_CHANGE_BADPARAM;
    EmulatedShellRecord& record = EmulatedShell();
    // Flags must match exactly; CDS_TEST combined with CDS_RESET falls through to
    // DISP_CHANGE_BADPARAM.
    if (dwflags == CDS_TEST) {
        ++record.orientationQueries;
        lpDevMode->dmDisplayOrientation = record.orientation;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (dwflags == CDS_RESET) {
        const DWORD wanted = lpDevMode->dmDisplayOrientation;
        // DMDO_270 is 4, so 3 is refused. A refused value changes neither the orientation nor the
        // count.
        if (wanted != DMDO_0 && wanted != DMDO_90 && wanted != DMDO_180 && wanted != DMDO_270)
            return DISP_CHANGE_BADMODE;
        // Only the record changes, and no window is told here; later size queries see the new
        // orientation. Setting the current orientation again still counts as a change.
        record.orientation = wanted;
        ++record.orientationChanges;
        return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADPARAM;
}
