// The window model's process-wide objects under their one owner: a test installs a
// fresh window system in one step and gets a clean model, the earlier one comes back
// as it was, and a system ends in order with its shell windows registered in it.
#include "platform/device/ActiveDevice.h"
#include "platform/window/CDialog.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SmartphoneDevice {
public:
    SmartphoneDevice()
    {
        DeviceProfile profile;
        profile.platformType = "Smartphone";
        SetActiveDevice(profile);
    }
    ~SmartphoneDevice() { SetActiveDevice(DeviceProfile{}); }
};

TEST(WindowSystem, AnInstalledSystemStartsCleanAndTheEarlierOneComesBackAsItWas)
{
    SmartphoneDevice device;
    WindowSystem outer;
    ScopedWindowSystem outerInstalled(outer);
    ResetEmulatedShell();
    HWND tray = FindWindowW(L"Tray", nullptr);
    ASSERT_NE(tray, nullptr);
    SetForegroundWindow(tray);
    tray->SetFocus();
    ASSERT_EQ(tray->SetTimer(7, 1000), 7u);
    SHFullScreen(tray, SHFS_HIDETASKBAR);
    {
        WindowSystem inner;
        ScopedWindowSystem innerInstalled(inner);
        EXPECT_EQ(&WindowManager::Instance(), &inner.Manager());
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        EXPECT_EQ(CWnd::GetFocus(), nullptr);
        EXPECT_TRUE(WindowManager::Instance().Timers().empty());
        EXPECT_EQ(EmulatedShell().fullScreenCalls, 0);
        EXPECT_NE(FindWindowW(L"Tray", nullptr), tray) << "each system has its own taskbar";
    }
    EXPECT_EQ(&WindowManager::Instance(), &outer.Manager());
    EXPECT_EQ(GetForegroundWindow(), tray);
    EXPECT_EQ(CWnd::GetFocus(), tray);
    EXPECT_TRUE(WindowManager::Instance().FindTimer(tray, 7));
    EXPECT_EQ(EmulatedShell().fullScreenCalls, 1);
}

// The shell's windows hold timers, queued messages, the focus and the foreground of
// their system's manager when the system ends: they leave that manager first (under
// AddressSanitizer any use of the manager after it went would be reported), and the
// system installed around it is untouched.
TEST(WindowSystem, EndsWithItsShellWindowsRegisteredInIt)
{
    SmartphoneDevice device;
    WindowSystem outer;
    ScopedWindowSystem outerInstalled(outer);
    CDialog dialog(DialogTemplate{L"outer", 100, 100, {}});
    ASSERT_TRUE(dialog.Create());
    dialog.SetFocus();
    ASSERT_EQ(dialog.SetTimer(3, 500), 3u);
    {
        auto inner = std::make_unique<WindowSystem>();
        ScopedWindowSystem innerInstalled(*inner);
        ResetEmulatedShell();
        HWND tray = FindWindowW(L"Tray", nullptr);
        ASSERT_NE(tray, nullptr);
        SetForegroundWindow(tray);
        tray->SetFocus();
        tray->SetTimer(1, 100);
        tray->PostMessage(WM_TIMER, 9);
        AttachMenuBar(tray);
        SHFindMenuBar(tray)->SetTimer(2, 100);
        inner.reset(); // while still installed
    }
    EXPECT_EQ(CWnd::GetFocus(), &dialog);
    EXPECT_TRUE(WindowManager::Instance().FindTimer(&dialog, 3));
    EXPECT_EQ(WindowManager::Instance().Timers().size(), 1u);
}

} // namespace
