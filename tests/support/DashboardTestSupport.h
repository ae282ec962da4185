#pragma once
// What the dashboard tests share: a temporary device (device root with the program's
// folder, registry hive, profile), a manual window clock, an in-process GPS driver, and
// a dashboard that counts its renderer calls and can be told to make one fail.
#include "app/DashboardSystem.h"
#include "app/Shell.h"
#include "platform/device/ActiveDevice.h"
#include "platform/gpsdriver/GpsDriver.h"
#include "platform/registry/Registry.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowManager.h"
#include "ui/CDashboardDlg.h"
#include "tests/support/FakeGpsDriver.h"
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

// The emulated device of one test, in a temporary directory, with a fresh set of the
// process-wide settings (DashboardSystem) for its lifetime.
class TestEnvironment {
    TemporaryDirectory m_directory{"kelvane-app"}; // first: all the rest lives in it

public:
    explicit TestEnvironment(DeviceProfile profile = {});
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    std::filesystem::path SentenceLog() const { return root / "device" / "Program Files" / "Wayfen" / "GPSdata.txt"; }

    std::string HiveText() const;

    std::filesystem::path root = m_directory.Path();
    ManualWindowClock clock;
    std::shared_ptr<FakeGpsDriver> driver;

private:
    ScopedGpsDriverBackend m_backend;
    std::unique_ptr<DashboardSystem> m_system;
};

inline DeviceProfile ProfileOfSize(int width, int height)
{
    DeviceProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    return profile;
}

// A dashboard whose renderers count their calls, note the unit setting they saw, and
// throw while `failRenderer` is set.
class TestDashboard : public CDashboardDlg {
public:
    void DrawSatelliteView() override
    {
        ++satelliteDraws;
        Note();
        CDashboardDlg::DrawSatelliteView();
        boxEnabledAfterRenderer = m_chkMetric.IsWindowEnabled();
    }
    void DrawDetailView() override
    {
        ++detailDraws;
        Note();
        CDashboardDlg::DrawDetailView();
        boxEnabledAfterRenderer = m_chkMetric.IsWindowEnabled();
    }
    void DrawHomeView() override
    {
        ++homeDraws;
        Note();
        CDashboardDlg::DrawHomeView();
        boxEnabledAfterRenderer = m_chkMetric.IsWindowEnabled();
    }

    int Draws() const { return satelliteDraws + detailDraws + homeDraws; }

    bool failRenderer = false;
    int satelliteDraws = 0;
    int detailDraws = 0;
    int homeDraws = 0;
    int checkSeenByRenderer = -1;
    // What the last renderer call saw of the command around it.
    bool busyWhileDrawing = false;
    bool timerRunningWhileDrawing = false;
    BOOL boxEnabledAfterRenderer = FALSE;

private:
    void Note()
    {
        checkSeenByRenderer = m_chkMetric.GetCheck();
        busyWhileDrawing = WindowManager::Instance().IsBusyCursorShown();
        timerRunningWhileDrawing = WindowManager::Instance().FindTimer(this, REFRESH_TIMER_ID).has_value();
        if (failRenderer)
            throw std::runtime_error("renderer failed");
    }
};

// The centre of a control, in screen coordinates.
inline POINT CentreOf(const CWnd& control)
{
    RECT rect;
    control.GetWindowRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline void Click(CDialog& dialog, const CWnd& control)
{
    const POINT centre = CentreOf(control);
    dialog.HandleHostEvent(HostEvent::PointerDown(centre.x, centre.y));
    dialog.HandleHostEvent(HostEvent::PointerUp(centre.x, centre.y));
    dialog.PumpMessages();
}

inline void Press(CDialog& dialog, HostKey key)
{
    dialog.HandleHostEvent(HostEvent::KeyPress(key));
    dialog.PumpMessages();
}

// Steps the clock and runs what became due.
inline void Wait(TestEnvironment& environment, CDialog& dialog, std::chrono::milliseconds duration)
{
    environment.clock.Advance(duration);
    dialog.PumpMessages();
}
