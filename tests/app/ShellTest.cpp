// The dashboard's hold on the emulated display and shell: the platform queries, full
// screen with the "Tray" rule, and the display orientation rule.
#include "tests/support/DashboardTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sets only the platform type and version; the screen size and orientation keep the profile's
// defaults unless a test changes them.
DeviceProfile Device(const std::string& platformType, std::uint32_t major, std::uint32_t minor)
{
    DeviceProfile profile;
    profile.platformType = platformType;
    profile.osMajor = major;
    profile.osMinor = minor;
    return profile;
}

// A bare dialog: a window for the shell calls to act on.
DialogTemplate BareTemplate()
{
    return DialogTemplate{L"bare", 100, 100, {}};
}

TEST(PlatformQueries, OldSmartphoneIsASmartphoneOnAtMostVersion4Point21)
{
    struct Case {
        const char* platformType;
        std::uint32_t major, minor;
        BOOL hasPlatformType, oldSmartphone;
    };
    // The type matches ignoring case, and 4.21 is the last version that counts. 5.0 and 5.2 fail
    // on the major part although their minor parts are below 21.
    const Case cases[] = {
        {"Smartphone", 4, 20, TRUE, TRUE},
        {"Smartphone", 4, 21, TRUE, TRUE},
        {"SMARTPHONE", 4, 21, TRUE, TRUE},
        {"Smartphone", 4, 22, TRUE, FALSE},
        {"Smartphone", 5, 0, TRUE, FALSE},
        {"Smartphone", 5, 2, TRUE, FALSE},
        {"Smartphone", 3, 50, TRUE, FALSE}, // both parts compared: minor 50 is above 21
        {"PocketPC", 4, 21, TRUE, FALSE},
        {"", 4, 21, FALSE, FALSE},          // the platform-type query fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platformType) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        // The queries take no argument: they read the profile of the current environment, so each
        // case needs its own.
        TestEnvironment env(Device(c.platformType, c.major, c.minor));
        EXPECT_EQ(HasPlatformType(), c.hasPlatformType);
        EXPECT_EQ(IsOldSmartphone(), c.oldSmartphone);
    }
}

TEST(PlatformQueries, TheQueryNeedsRoomForTheTypeAndItsEnd)
{
    TestEnvironment env(Device("Smartphone", 4, 21));
    // "Smartphone" has ten letters, so eleven elements are the least that hold it with its
    // terminator. The size is passed in bytes, not in characters.
    wchar_t exact[11] = {};
    EXPECT_EQ(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(exact), exact, 0), 1);
    EXPECT_STREQ(exact, L"Smartphone");
    // Room for the ten letters but not the terminator: the query must fail rather than cut the
    // text short.
    wchar_t tooSmall[10] = {};
    EXPECT_EQ(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(tooSmall), tooSmall, 0), 0);
}

TEST(FullScreen, CoversTheScreenHidesTheTaskbarAndSendsTheTrayDownOnAnOldSmartphone)
{
    struct Case {
        const char* name;
        DeviceProfile profile;
        bool trayExists, trayToBottom;
    };
    // Takes the profile by value and returns the changed copy, so a whole device fits in one table
    // row.
    auto sized = [](DeviceProfile p, int w, int h) {
        p.screenWidth = w;
        p.screenHeight = h;
        return p;
    };
    // A tray window alone is not enough: Smartphone 4.22 has one but it is left where it is.
    // Version 4.21 alone is not enough either, as the Pocket PC row shows.
    const Case cases[] = {
        {"Pocket PC 480x640", sized(Device("PocketPC", 5, 2), 480, 640), false, false},
        {"Pocket PC 240x320 on 4.21", sized(Device("PocketPC", 4, 21), 240, 320), false, false},
        {"Smartphone 4.21", sized(Device("Smartphone", 4, 21), 240, 320), true, true},
        {"Smartphone 4.22", sized(Device("Smartphone", 4, 22), 176, 220), true, false},
        {"Smartphone 5.2", sized(Device("Smartphone", 5, 2), 320, 240), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env(c.profile);
        CDialog dialog(BareTemplate());
        ASSERT_TRUE(dialog.Create());
        // Moves the window away from the full-screen rectangle first, so the check below passes
        // only if SetFullScreen moves it back.
        dialog.MoveWindow(10, 20, 30, 40, FALSE);
        EXPECT_EQ(FindWindowW(L"Tray", nullptr) != nullptr, c.trayExists);

        // The second call finds everything already in place and must still act in full: each
        // counter goes from 1 to 2, the tray's too where the rule applies.
        for (int call = 1; call <= 2; ++call) {
            SetFullScreen(&dialog);
            RECT rect;
            dialog.GetWindowRect(&rect);
            EXPECT_EQ(rect, (RECT{0, 0, c.profile.screenWidth, c.profile.screenHeight}));
            const EmulatedShellRecord& shell = EmulatedShell();
            EXPECT_EQ(shell.fullScreenCalls, call);
            EXPECT_EQ(shell.fullScreenWindow, &dialog);
            EXPECT_EQ(shell.lastFullScreenFlags, 0x000Au);
            EXPECT_TRUE(shell.taskbarHidden);
            EXPECT_EQ(shell.trayToBottomCalls, c.trayToBottom ? call : 0);
            if (c.trayToBottom) {
                // The tray keeps its size and position and is not activated; only its place in the
                // window order changes.
                EXPECT_EQ(shell.lastTrayPosFlags, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
            }
        }
    }
}

TEST(Orientation, AWindowSizeSetsARotatedDisplayBackToZeroDegrees)
{
    struct Case {
        int degrees;
        DWORD reported;
        int changes;
    };
    // A display already at zero degrees is left alone, so it counts no change; each rotated one
    // counts exactly one.
    const Case cases[] = {{0, DMDO_0, 0}, {90, DMDO_90, 1}, {180, DMDO_180, 1}, {270, DMDO_270, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        DeviceProfile profile;
        profile.orientationDegrees = c.degrees;
        TestEnvironment env(profile);
        EXPECT_EQ(EmulatedShell().orientation, c.reported);

        // Through the dashboard's own size handler, whatever the size it is told.
        TestDashboard dlg;
        // Called directly on a dialog that was never created, so the counts below come from this
        // one call.
        dlg.OnSize(SIZE_RESTORED, 123, 45);
        EXPECT_EQ(EmulatedShell().orientation, DMDO_0);
        EXPECT_EQ(EmulatedShell().orientationChanges, c.changes);
        // The orientation is asked for once in each case, even where nothing has to change.
        EXPECT_EQ(EmulatedShell().orientationQueries, 1);
    }
}

TEST(Orientation, ARotationWhileRunningIsUndoneAndTheWindowCoversTheScreenAgain)
{
    TestEnvironment env;
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PumpMessages();
    EmulatedShell().orientation = DMDO_90; // the user turns the display
    // The default screen is 480 by 640, so a quarter turn makes its width 640. This confirms the
    // rotation took hold before the dialog reacts.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);

    // No size handler is called by hand here: the running dialog has to notice the turn and undo
    // it by itself within this time.
    Wait(env, dlg, std::chrono::milliseconds(1000));
    EXPECT_EQ(EmulatedShell().orientation, DMDO_0);
    RECT rect;
    dlg.GetWindowRect(&rect);
    EXPECT_EQ(rect, (RECT{0, 0, 480, 640}));
    EXPECT_TRUE(dlg.m_bLargeScreen);
    // The drawing surface must follow the window back to 480 by 640, not keep the turned size.
    EXPECT_EQ(dlg.Surface().Width(), 480);
    EXPECT_EQ(dlg.Surface().Height(), 640);
}

TEST(ShellState, InitialisationAndEveryPaintAssertTheShellState)
{
    TestEnvironment env;
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    // A reference to the live record, so the counts read further down include what happened after
    // this line.
    const EmulatedShellRecord& shell = EmulatedShell();
    EXPECT_EQ(shell.doneButtonShows, 1);
    EXPECT_TRUE(shell.doneButtonShown);
    EXPECT_EQ(shell.menuBarHides, 1);
    EXPECT_EQ(GetForegroundWindow(), &dlg);
    // Create's own number of foreground calls is not fixed by this test, so the paint is measured
    // against this count.
    const int foreground = shell.foregroundCalls;

    dlg.PumpMessages(); // the first paint
    EXPECT_EQ(shell.doneButtonShows, 2);
    EXPECT_EQ(shell.menuBarHides, 2);
    EXPECT_EQ(shell.foregroundCalls, foreground + 1);

    dlg.DestroyWindow();
    EXPECT_FALSE(shell.doneButtonShown) << "the framework hides the Done button with the dialog";
}

TEST(ShellState, OnTheSmartphoneShellThereIsNoDoneButtonAndNoMenuBar)
{
    // Creation and a first paint both happen below, the two moments that assert the Done button
    // and menu bar on the default device, so the zeros cover both.
    TestEnvironment env(Device("Smartphone", 5, 2));
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PumpMessages();
    EXPECT_EQ(EmulatedShell().doneButtonShows, 0);
    EXPECT_EQ(EmulatedShell().menuBarHides, 0);
    EXPECT_EQ(SHFindMenuBar(&dlg), nullptr);
}

} // namespace
