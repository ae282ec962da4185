// The dashboard's screen state machine, its tick and its ends, driven through the window
// model with a manual clock: clicks, keys and ticks in, controls, timer and buffer out.
#include "ui/DashboardTickSink.h"
#include "tests/support/DashboardTestSupport.h"

#include "platform/window/CWinApp.h"
#include "tests/support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// The parts of the dialog that tell its screens apart. homeShow holds a show command such as
// SW_HIDE, not a BOOL.
struct ScreenState {
    BOOL detailView;
    int homeShow;
    BOOL viewEnabled;
    BOOL detailEnabled;
    BOOL homeEnabled;
    BOOL exitEnabled;
};

ScreenState StateOf(const CDashboardDlg& dlg)
{
    return {dlg.m_bDetailView, dlg.m_nHomeShow, dlg.m_btnView.IsWindowEnabled(), dlg.m_btnDetail.IsWindowEnabled(),
            dlg.m_btnHome.IsWindowEnabled(), dlg.m_btnExit.IsWindowEnabled()};
}

// Uses EXPECT throughout, so one wrong switch reports every field that differs, and where tells
// which step it was.
void ExpectState(const CDashboardDlg& dlg, const ScreenState& expected, const char* where)
{
    const ScreenState actual = StateOf(dlg);
    EXPECT_EQ(actual.detailView, expected.detailView) << where;
    EXPECT_EQ(actual.homeShow, expected.homeShow) << where;
    EXPECT_EQ(actual.viewEnabled, expected.viewEnabled) << where;
    EXPECT_EQ(actual.detailEnabled, expected.detailEnabled) << where;
    EXPECT_EQ(actual.homeEnabled, expected.homeEnabled) << where;
    EXPECT_EQ(actual.exitEnabled, expected.exitEnabled) << where;
}

// The button of the current screen is the disabled one: View here, Detail View in the next
// constant. Home is disabled and Exit enabled in both.
constexpr ScreenState SATELLITE_VIEW{FALSE, SW_HIDE, FALSE, TRUE, FALSE, TRUE};
constexpr ScreenState DETAIL_VIEW{TRUE, SW_HIDE, TRUE, FALSE, FALSE, TRUE};

// Gives the time of the next regular tick, or nullopt when the timer is not running, so a
// comparison with a due time then fails instead of reading a missing timer. The period is checked
// on every call that finds the timer.
std::optional<std::chrono::milliseconds> RefreshDue(const CDialog& dlg)
{
    auto timer = WindowManager::Instance().FindTimer(const_cast<CDialog*>(&dlg), REFRESH_TIMER_ID);
    if (!timer)
        return std::nullopt;
    EXPECT_EQ(timer->period, 1000ms);
    return timer->due;
}

// Each test gets its own environment, application object and, once it calls Start, dialog. Tests
// set up the driver or a tick sink before Start when the dialog has to open with it.
class DashboardTest : public ::testing::Test {
protected:
    // Creating the dialog queues messages; they are pumped here so that a test begins with
    // initialisation and the first paint behind it. The manual clock is not moved.
    void Start()
    {
        dlg.emplace();
        ASSERT_TRUE(dlg->Create());
        dlg->PumpMessages();
    }

    // The environment is declared before the dialog and so is destroyed after it. The dialog's
    // destructor can therefore still use the driver and the clock.
    TestEnvironment env;
    CWinApp app{L"kelvane"};
    std::optional<TestDashboard> dlg;

    // The key set here is the Kelvane part of the registry path that the unit tests below read
    // back.
    void SetUp() override { app.SetRegistryKey(L"Kelvane"); }
    // The dialog goes here, ahead of the other members, while the application object still exists.
    void TearDown() override { dlg.reset(); }
};

TEST_F(DashboardTest, StartsOnTheSatelliteViewWithTheTimerAFullPeriodAfterInitialisation)
{
    Start();
    ExpectState(*dlg, SATELLITE_VIEW, "after initialisation");
    // Initialisation draws the satellite view exactly once and runs neither of the other
    // renderers.
    EXPECT_EQ(dlg->satelliteDraws, 1);
    EXPECT_EQ(dlg->detailDraws + dlg->homeDraws, 0);
    // The clock has not moved since Start, so the due time can be compared exactly.
    EXPECT_EQ(RefreshDue(*dlg), env.clock.Now() + 1000ms);
    EXPECT_TRUE(dlg->m_bGpsOpen);
    // 0x84 is 132, the grey that the pixel checks in the next test look for.
    EXPECT_EQ(dlg->m_crButtonBar, 0x848484u);
    EXPECT_EQ(dlg->m_crBackground, 0x636363u);
    // The switch leaves the hidden check box enabled and focused.
    EXPECT_EQ(CWnd::GetFocus(), &dlg->m_chkMetric);
    EXPECT_TRUE(dlg->m_chkMetric.IsWindowEnabled());
    EXPECT_FALSE(dlg->m_chkMetric.IsWindowVisible());
    // The buffer is the window's size.
    EXPECT_EQ(dlg->m_bmpBuffer.Width(), 480);
    EXPECT_EQ(dlg->m_bmpBuffer.Height(), 640);
    EXPECT_EQ(dlg->GetIcon(TRUE), IDR_MAINFRAME);
    EXPECT_EQ(dlg->GetIcon(FALSE), IDR_MAINFRAME);
    EXPECT_EQ(dlg->GetWindowText(), L"Kelvane");
    EXPECT_FALSE(WindowManager::Instance().IsBusyCursorShown());
}

TEST_F(DashboardTest, TheFirstPaintShowsTheBufferWithTheBarAtTheBottom)
{
    Start();
    EXPECT_GE(dlg->PaintCount(), 1);
    const CBitmap& surface = dlg->Surface();
    ASSERT_EQ(surface.Width(), 480);
    ASSERT_EQ(surface.Height(), 640);
    // The bar is the bottom 96 pixels of a large screen; left of View it stays empty.
    EXPECT_NE(surface.GetPixel(0, 543), RGB(132, 132, 132));
    // 640 - 96 = 544 is the bar's first row and 639 its last. Row 543, checked just above, must
    // still belong to the picture.
    EXPECT_EQ(surface.GetPixel(0, 544), RGB(132, 132, 132));
    EXPECT_EQ(surface.GetPixel(0, 639), RGB(132, 132, 132));
    // TRUE reports the background as erased, so no separate erase comes before the buffer is
    // copied. The handler has to answer without a device context.
    EXPECT_EQ(dlg->OnEraseBkgnd(nullptr), TRUE);
}

// Each switch: the state it leaves, the renderer it ran, and the tick a full period later.
TEST_F(DashboardTest, EachSwitchSetsItsStateAndRestartsTheTimerAFullPeriodLater)
{
    struct Step {
        const char* name;
        std::function<void(TestDashboard&)> command;
        ScreenState expected;
        // Points at the draw counter this step must raise, so one loop can check different
        // renderers.
        int TestDashboard::*renderer;
    };
    // The steps share one dialog, and each starts on the screen the one before it left: satellite,
    // detail, satellite, detail, satellite. Reordering them would click or focus a disabled
    // button.
    const Step steps[] = {
        {"click Detail View", [](TestDashboard& d) { Click(d, d.m_btnDetail); }, DETAIL_VIEW,
         &TestDashboard::detailDraws},
        {"click View", [](TestDashboard& d) { Click(d, d.m_btnView); }, SATELLITE_VIEW,
         &TestDashboard::satelliteDraws},
        {"OK on the focused Detail View",
         [](TestDashboard& d) {
             Press(d, HostKey::Tab); // from the check box past the disabled View
             ASSERT_EQ(CWnd::GetFocus(), &d.m_btnDetail);
             Press(d, HostKey::Enter);
         },
         DETAIL_VIEW, &TestDashboard::detailDraws},
        {"OK on the focused View",
         [](TestDashboard& d) {
             d.m_btnView.SetFocus();
             Press(d, HostKey::Enter);
         },
         SATELLITE_VIEW, &TestDashboard::satelliteDraws},
    };
    Start();
    for (const Step& step : steps) {
        Wait(env, *dlg, 600ms); // mid-period: the old tick would come 400 ms from now
        const int before = (*dlg).*step.renderer;
        step.command(*dlg);
        ExpectState(*dlg, step.expected, step.name);
        EXPECT_FALSE(dlg->HasEnded()) << step.name;
        // The command draws at once, without waiting for a tick.
        EXPECT_EQ((*dlg).*step.renderer, before + 1) << step.name;
        // Drawn under the busy cursor with the timer stopped; the box enabled after the
        // renderer's frame had disabled it.
        EXPECT_TRUE(dlg->busyWhileDrawing) << step.name;
        EXPECT_FALSE(dlg->timerRunningWhileDrawing) << step.name;
        EXPECT_FALSE(dlg->boxEnabledAfterRenderer) << step.name;
        EXPECT_EQ(CWnd::GetFocus(), &dlg->m_chkMetric) << step.name;
        EXPECT_TRUE(dlg->m_chkMetric.IsWindowEnabled()) << step.name;
        // The due time is a full second from the command, not the 400 ms left of the old period.
        EXPECT_EQ(RefreshDue(*dlg), env.clock.Now() + 1000ms) << step.name;

        const int draws = dlg->Draws();
        // Waiting 999 ms and then 1 ms pins the tick to the exact millisecond.
        Wait(env, *dlg, 999ms);
        EXPECT_EQ(dlg->Draws(), draws) << step.name << ": ticked early";
        Wait(env, *dlg, 1ms);
        // One drawing came from the switch and one from the tick. That tick has something new to
        // draw, because the switch left the check box enabled and the tick's frame has it
        // disabled.
        EXPECT_EQ((*dlg).*step.renderer, before + 2) << step.name << ": no tick a period after the switch";
        EXPECT_FALSE(dlg->busyWhileDrawing) << step.name << ": a tick is not a command";
        EXPECT_FALSE(dlg->m_chkMetric.IsWindowEnabled()) << step.name << ": the tick's frame disables the box";
        EXPECT_FALSE(WindowManager::Instance().IsBusyCursorShown()) << step.name;
    }
}

// No button reaches Home (its button is disabled for good), but its command keeps its
// own rules: the timer and the focus stay, and from then on every tick draws Home.
TEST_F(DashboardTest, TheHomeCommandLeavesTheTimerAndTheFocusAlone)
{
    Start();
    Click(*dlg, dlg->m_btnDetail);
    // This leaves 600 ms of the period that began with the Detail View switch.
    Wait(env, *dlg, 400ms);
    dlg->m_btnExit.SetFocus();
    const auto due = RefreshDue(*dlg);
    // The command is sent straight to the dialog, since a click on the disabled button would not
    // produce it.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOME, BN_CLICKED));
    // Home lies over the Detail View without replacing it: detailView stays TRUE, and both View
    // and Detail View are enabled.
    ExpectState(*dlg, ScreenState{TRUE, SW_SHOWNORMAL, TRUE, TRUE, FALSE, TRUE}, "Home");
    EXPECT_EQ(dlg->homeDraws, 1);
    EXPECT_TRUE(dlg->busyWhileDrawing);
    EXPECT_TRUE(dlg->timerRunningWhileDrawing);
    EXPECT_EQ(RefreshDue(*dlg), due);
    EXPECT_EQ(CWnd::GetFocus(), &dlg->m_btnExit);
    // 400 ms and 600 ms complete the old period, so the tick arrives on its original schedule. It
    // draws Home, and the detail count stays at the one drawing its switch made.
    Wait(env, *dlg, 600ms);
    EXPECT_EQ(dlg->homeDraws, 2);
    EXPECT_EQ(dlg->detailDraws, 1);
    // Home shows the unit box, so a click on it toggles and stores the setting.
    ASSERT_TRUE(dlg->m_chkMetric.IsWindowVisible());
    Click(*dlg, dlg->m_chkMetric);
    EXPECT_EQ(dlg->m_chkMetric.GetCheck(), BST_UNCHECKED);
    // Unchecked is stored as 0, and the value is written at the click.
    EXPECT_EQ(RegQueryDword({L"software", L"Kelvane", L"kelvane", L"kelvane"}, L"Metric"), 0u);
}

TEST_F(DashboardTest, AChangedScreenSizeTakesTheMatchingSetAtTheNextPaint)
{
    Start();
    ASSERT_TRUE(dlg->m_bLargeScreen);
    // Copies the active profile and changes only its size, so nothing else about the device can
    // explain the difference.
    SetActiveDevice([&] {
        DeviceProfile smaller = ActiveDevice();
        smaller.screenWidth = 240;
        smaller.screenHeight = 320;
        return smaller;
    }());
    // The repaint is what makes the dialog notice the new size. The flag changes with it, while
    // the surface is looked at after the next tick has drawn.
    dlg->Invalidate(FALSE);
    dlg->PumpMessages();
    EXPECT_FALSE(dlg->m_bLargeScreen);
    Wait(env, *dlg, 1000ms);
    const CBitmap& surface = dlg->Surface();
    ASSERT_EQ(surface.Width(), 240);
    ASSERT_EQ(surface.Height(), 320);
    EXPECT_NE(surface.GetPixel(0, 271), RGB(132, 132, 132));
    // The small set's bar is 48 pixels high, so on 320 rows it begins at 272.
    EXPECT_EQ(surface.GetPixel(0, 272), RGB(132, 132, 132));
    RECT exitRect;
    dlg->m_btnExit.GetWindowRect(&exitRect);
    // The Exit button is 48 by 48 pixels and fills the height of the small bar.
    EXPECT_EQ(exitRect, (RECT{144, 272, 192, 320}));
}

TEST_F(DashboardTest, AClickOnTheButtonOfTheCurrentScreenDoesNothing)
{
    Start();
    Wait(env, *dlg, 300ms);
    const auto due = RefreshDue(*dlg);
    // The count of busy cursor displays shows whether a command ran at all, even one that would
    // have ended on the same screen.
    const int shows = WindowManager::Instance().BusyCursorShowCount();
    Click(*dlg, dlg->m_btnView);
    ExpectState(*dlg, SATELLITE_VIEW, "after clicking the disabled View");
    EXPECT_EQ(dlg->satelliteDraws, 1);
    // An unchanged due time means the timer was not restarted, as a real switch would have done.
    EXPECT_EQ(RefreshDue(*dlg), due);
    EXPECT_EQ(WindowManager::Instance().BusyCursorShowCount(), shows);

    // Home is disabled from the start, and stays so.
    Click(*dlg, dlg->m_btnHome);
    EXPECT_EQ(dlg->homeDraws, 0);
    EXPECT_EQ(dlg->m_nHomeShow, SW_HIDE);
}

TEST_F(DashboardTest, OkEndsTheDialogUnlessAnEnabledBarButtonHasTheFocus)
{
    struct Case {
        const char* name;
        std::function<void(TestDashboard&)> focus;
        bool ends;
    };
    // Only the last case keeps the dialog open: Enter then acts as the focused button and switches
    // the screen. Focus on Exit, on a disabled button, on the check box or on nothing ends the
    // dialog with IDOK.
    const Case cases[] = {
        {"the hidden check box right after a switch", [](TestDashboard&) {}, true},
        {"the check box after the tick disabled it", [](TestDashboard&) {}, true},
        {"nothing", [](TestDashboard&) { WindowManager::Instance().SetFocusWindow(nullptr); }, true},
        {"Exit", [](TestDashboard& d) { d.m_btnExit.SetFocus(); }, true},
        {"the disabled View", [](TestDashboard& d) { d.m_btnView.SetFocus(); }, true},
        {"Detail View", [](TestDashboard& d) { d.m_btnDetail.SetFocus(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh dialog, because most of them end theirs.
        Start();
        // The case's name decides whether a tick passes first. The first two cases are otherwise
        // identical, so renaming the second would turn it into a copy of the first.
        if (std::string(c.name).find("tick") != std::string::npos)
            Wait(env, *dlg, 1000ms);
        c.focus(*dlg);
        Press(*dlg, HostKey::Enter);
        EXPECT_EQ(dlg->HasEnded(), c.ends);
        if (c.ends)
            EXPECT_EQ(dlg->GetResult(), IDOK);
        else
            ExpectState(*dlg, DETAIL_VIEW, c.name);
        dlg.reset();
    }
}

// The counterpart of the last case above: with an empty platform type, Enter on the focused Detail
// View ends the dialog instead of switching.
TEST(DashboardWithoutPlatformType, OkEndsTheDialogWhateverHasTheFocus)
{
    DeviceProfile profile;
    profile.platformType.clear();
    // The profile has to be in place when the environment is built, so this test makes its own
    // instead of using the fixture's.
    TestEnvironment env(profile);
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PumpMessages();
    dlg.m_btnDetail.SetFocus();
    Press(dlg, HostKey::Enter);
    EXPECT_TRUE(dlg.HasEnded());
    EXPECT_EQ(dlg.GetResult(), IDOK);
    EXPECT_EQ(dlg.detailDraws, 0);
}

TEST_F(DashboardTest, SpaceOnTheHiddenCheckBoxAfterASwitchChangesNoUnits)
{
    Start();
    ASSERT_EQ(dlg->m_chkMetric.GetCheck(), BST_CHECKED);
    const RegistryPath key{L"software", L"Kelvane", L"kelvane", L"kelvane"};
    // The first round presses Space while the box is still enabled, the second after a tick has
    // disabled it. In the first round only the box being hidden can stop the key.
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick == 0 ? "right after the switch" : "after the next tick");
        Click(*dlg, dlg->m_btnDetail);
        if (tick)
            Wait(env, *dlg, 1000ms);
        // The switch leaves the focus on the box, but nothing shows it.
        ASSERT_EQ(CWnd::GetFocus(), &dlg->m_chkMetric);
        ASSERT_FALSE(dlg->m_chkMetric.IsWindowVisible());
        Press(*dlg, HostKey::Space);
        EXPECT_EQ(dlg->m_chkMetric.GetCheck(), BST_CHECKED);
        // nullopt means the setting was not written at all, which is stricter than finding it
        // unchanged.
        EXPECT_EQ(RegQueryDword(key, L"Metric"), std::nullopt);
        Wait(env, *dlg, 1000ms);
        EXPECT_EQ(dlg->checkSeenByRenderer, BST_CHECKED);
        // Back to the satellite view, so that Detail View is enabled and the next round's click
        // makes a real switch.
        Click(*dlg, dlg->m_btnView);
    }
}

TEST_F(DashboardTest, TheShownCheckBoxOnHomeStoresTheUnitsTheNextDrawingUses)
{
    Start();
    // Calls the handler directly because the Home button is disabled.
    dlg->OnHome();
    dlg->PumpMessages();
    ASSERT_TRUE(dlg->m_chkMetric.IsWindowVisible());
    ASSERT_TRUE(dlg->m_chkMetric.IsWindowEnabled());
    dlg->m_chkMetric.SetFocus();
    Press(*dlg, HostKey::Space);
    EXPECT_EQ(dlg->m_chkMetric.GetCheck(), BST_UNCHECKED);
    const RegistryPath key{L"software", L"Kelvane", L"kelvane", L"kelvane"};
    // The setting is stored at the key press, before any drawing or tick.
    EXPECT_EQ(RegQueryDword(key, L"Metric"), 0u);

    Click(*dlg, dlg->m_btnDetail);
    // The switch's own drawing already uses the new units; no tick has passed since the toggle.
    EXPECT_EQ(dlg->checkSeenByRenderer, BST_UNCHECKED);
    // A click on the box where Home drew it toggles it back.
    dlg->OnHome();
    dlg->PumpMessages();
    Click(*dlg, dlg->m_chkMetric);
    EXPECT_EQ(dlg->m_chkMetric.GetCheck(), BST_CHECKED);
    // The second toggle, this time by mouse, writes 1 over the stored 0.
    EXPECT_EQ(RegQueryDword(key, L"Metric"), 1u);
}

TEST_F(DashboardTest, TheBusyIndicationIsOffAfterEveryCommandAlsoWhenARendererThrows)
{
    struct Case {
        const char* name;
        std::function<void(TestDashboard&)> command;
    };
    const Case commands[] = {
        {"Detail View", [](TestDashboard& d) { Click(d, d.m_btnDetail); }},
        {"View", [](TestDashboard& d) { Click(d, d.m_btnView); }},
        {"OK on Detail View",
         [](TestDashboard& d) {
             d.m_btnDetail.SetFocus();
             Press(d, HostKey::Enter);
         }},
        // Home's button is disabled for good, so its command is sent as the button would.
        {"Home", [](TestDashboard& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOME, BN_CLICKED)); }},
    };
    Start();
    // The round without failures comes first: nothing in this test clears the last reported error,
    // and that round expects it to be empty.
    for (bool fail : {false, true}) {
        for (const Case& c : commands) {
            SCOPED_TRACE(std::string(c.name) + (fail ? ", renderer throws" : ""));
            // Failing is switched off for the set-up, so that the previous command's failure does
            // not spill into the next start state.
            dlg->failRenderer = false;
            dlg->OnDetailView(); // a known start where View and Detail View can both be reached
            // OnDetailView leaves its own button disabled, so both buttons are enabled by hand and
            // each command can be reached from the same start.
            dlg->m_btnView.EnableWindow(TRUE);
            dlg->m_btnDetail.EnableWindow(TRUE);
            dlg->m_nHomeShow = SW_HIDE;
            // Counted after the set-up, so that the difference below belongs to the tested command
            // alone.
            const int shows = WindowManager::Instance().BusyCursorShowCount();
            dlg->failRenderer = fail;
            // Nothing is caught here: an exception from the renderer must be stopped in the
            // dispatch and turned into a reported error.
            c.command(*dlg);
            EXPECT_EQ(WindowManager::Instance().BusyCursorShowCount(), shows + 1);
            EXPECT_FALSE(WindowManager::Instance().IsBusyCursorShown());
            // The error text must be empty exactly when the renderer did not throw, so a failure
            // that is swallowed silently also fails the test.
            EXPECT_EQ(WindowManager::Instance().LastReportedError().empty(), !fail);
            EXPECT_FALSE(dlg->HasEnded());
        }
    }
    // A failed switch still leaves the tick running, so the screens recover.
    dlg->failRenderer = false;
    const int draws = dlg->Draws();
    Wait(env, *dlg, 1000ms);
    EXPECT_EQ(dlg->Draws(), draws + 1);
}

TEST_F(DashboardTest, TicksCopyTheFixAndTheSatelliteTableInTableOrder)
{
    env.driver->fill = [](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_SATELLITE_COUNT |
                          GPS_VALID_SATELLITES_USED_PRNS | GPS_VALID_SATELLITES_IN_VIEW |
                          GPS_VALID_SATELLITES_IN_VIEW_PRNS | GPS_VALID_SATELLITES_IN_VIEW_ELEVATION |
                          GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
        p.FixQuality = GPS_FIX_QUALITY_GPS;
        p.dblLatitude = 48.1173;
        p.dblLongitude = -11.5;
        p.dwSatelliteCount = 2;
        // The used satellites are listed as 7, 3, while the table below has them as 3, 11, 7. The
        // used flag can therefore come out right only by matching numbers, not positions.
        p.rgdwSatellitesUsedPRNs[0] = 7;
        p.rgdwSatellitesUsedPRNs[1] = 3;
        p.dwSatellitesInView = 3;
        // The values include the edges: a signal of 0 for a satellite that is still in view, and
        // an azimuth of 359.
        const std::uint32_t prns[] = {3, 11, 7}, elevations[] = {10, 45, 80}, azimuths[] = {30, 200, 359},
                            snrs[] = {0, 25, 49};
        for (int i = 0; i < 3; ++i) {
            p.rgdwSatellitesInViewPRNs[i] = prns[i];
            p.rgdwSatellitesInViewElevation[i] = elevations[i];
            p.rgdwSatellitesInViewAzimuth[i] = azimuths[i];
            p.rgdwSatellitesInViewSignalToNoiseRatio[i] = snrs[i];
        }
    };
    Start();
    Wait(env, *dlg, 1000ms);
    // Start itself makes no query; the single one belongs to the tick.
    EXPECT_EQ(env.driver->queries, 1);
    // Positions are kept in minutes of arc with their sign: 48.1173 degrees is 2887.038 minutes,
    // and -11.5 is -690.
    EXPECT_DOUBLE_EQ(dlg->m_readings.latMinutes, 48.1173 * 60.0);
    EXPECT_DOUBLE_EQ(dlg->m_readings.lonMinutes, -11.5 * 60.0);
    EXPECT_EQ(dlg->m_readings.satsInView, 3);
    EXPECT_EQ(dlg->m_readings.satsUsed, 2);
    ASSERT_GE(dlg->m_satellites.size(), 3u);
    // In order: number, elevation, azimuth, signal and the used flag. Satellites 3 and 7 are used,
    // 11 is not.
    EXPECT_EQ(dlg->m_satellites[0], (SatelliteInfo{3, 10, 30, 0, 1}));
    EXPECT_EQ(dlg->m_satellites[1], (SatelliteInfo{11, 45, 200, 25, 0}));
    EXPECT_EQ(dlg->m_satellites[2], (SatelliteInfo{7, 80, 359, 49, 1}));
    // Slots behind the last reported satellite are marked as free by a number of zero or less.
    for (std::size_t i = 3; i < dlg->m_satellites.size(); ++i)
        EXPECT_LE(dlg->m_satellites[i].prn, 0) << "slot " << i;

    // On the Detail View the list is left alone.
    Click(*dlg, dlg->m_btnDetail);
    env.driver->fill = nullptr;
    const SatelliteList before = dlg->m_satellites;
    Wait(env, *dlg, 1000ms);
    EXPECT_EQ(dlg->m_satellites, before);
}

// Records what the dialog hands over at each tick.
struct RecordingTickSink : IDashboardTickSink {
    std::vector<DashboardTick> ticks;
    int width = 0, height = 0;
    void OnDashboardTick(const DashboardTickView& view) override
    {
        // Each tick is stored as a copy so the whole run can be checked afterwards; the screen
        // size kept is that of the latest tick.
        ticks.push_back(view.tick);
        width = view.screenWidth;
        height = view.screenHeight;
    }
};

TEST_F(DashboardTest, EachTickGoesToTheSinkWithTheWholeTableOnEveryScreen)
{
    env.driver->fill = [](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_SATELLITE_COUNT |
                          GPS_VALID_SATELLITES_USED_PRNS | GPS_VALID_SATELLITES_IN_VIEW |
                          GPS_VALID_SATELLITES_IN_VIEW_PRNS;
        p.FixQuality = GPS_FIX_QUALITY_GPS;
        p.dblLatitude = 48.5;
        p.dblLongitude = 9.0;
        p.dwSatelliteCount = 1;
        p.rgdwSatellitesUsedPRNs[0] = 9;
        p.dwSatellitesInView = 1;
        p.rgdwSatellitesInViewPRNs[0] = 9;
    };
    RecordingTickSink sink;
    // Declared after the sink, so it is destroyed first and the sink outlives its own
    // installation. It is installed before Start so that the first tick is recorded too.
    ScopedDashboardTickSink installed(&sink);
    Start();
    Wait(env, *dlg, 1000ms);
    // The Detail View draws no sky, yet the sink still gets it, and a tick that draws
    // nothing new is handed over all the same.
    Click(*dlg, dlg->m_btnDetail);
    Wait(env, *dlg, 1000ms);
    Wait(env, *dlg, 1000ms);
    // One tick on the satellite view and two on the Detail View. The drawings made by Start and by
    // the click hand nothing over.
    ASSERT_EQ(sink.ticks.size(), 3u);
    for (const DashboardTick& tick : sink.ticks) {
        EXPECT_DOUBLE_EQ(tick.readings.latMinutes, 48.5 * 60.0);
        ASSERT_FALSE(tick.satellites.empty());
        EXPECT_EQ(tick.satellites[0].prn, 9);
        EXPECT_EQ(tick.units, DisplayUnits::Metric);
    }
    RECT window;
    dlg->GetWindowRect(&window);
    // The size handed over is that of the window, measured as right minus left and bottom minus
    // top.
    EXPECT_EQ(sink.width, window.right - window.left);
    EXPECT_EQ(sink.height, window.bottom - window.top);
}

TEST_F(DashboardTest, ATickWhoseQueryThrowsLeavesTheNextTickDrawing)
{
    Start();
    env.driver->fill = [](GPS_POSITION&) { throw std::runtime_error("driver failed"); };
    Wait(env, *dlg, 1000ms); // the dispatch catches what the tick threw
    {
        // Held here, the next tick's table copy would wait for ever.
        std::unique_lock lock(dlg->m_receiver.m_csFix, 0ms);
        // With a timeout of 0 ms the attempt returns at once, so a lock left behind fails the test
        // instead of hanging it. The block releases the lock again before the next Wait, whose
        // tick needs it.
        ASSERT_TRUE(lock.owns_lock()) << "the table lock stayed held after the refresh threw";
    }
    env.driver->fill = [](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS;
        p.dwSatellitesInView = 1;
        p.rgdwSatellitesInViewPRNs[0] = 21;
    };
    const int draws = dlg->satelliteDraws;
    Wait(env, *dlg, 1000ms);
    // The new satellite changes the sky, so this tick has a reason to draw.
    EXPECT_EQ(dlg->satelliteDraws, draws + 1);
    ASSERT_FALSE(dlg->m_satellites.empty());
    EXPECT_EQ(dlg->m_satellites[0].prn, 21);
}

// The Satellite view shows the status line: a change of that alone redraws it, though the
// sky stays the same, and an unchanged line with an unchanged sky draws nothing.
TEST_F(DashboardTest, SatelliteViewIsRedrawnWhenOnlyItsStatusLineChanges)
{
    // The driver's function reads this by reference, so the test can gain and lose the fix between
    // ticks.
    bool fix = false;
    env.driver->fill = [&fix](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_SATELLITE_COUNT |
                          GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS |
                          GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH;
        p.FixQuality = fix ? GPS_FIX_QUALITY_GPS : GPS_FIX_QUALITY_UNKNOWN;
        p.dblLatitude = 48.1173;
        p.dblLongitude = 9.05;
        p.dwSatelliteCount = fix ? 4 : 0;
        // The satellite is reported the same with and without a fix, and the numbers of the used
        // ones are not flagged valid. The sky therefore stays equal while the status line comes
        // and goes.
        p.dwSatellitesInView = 1;
        p.rgdwSatellitesInViewPRNs[0] = 21;
        p.rgdwSatellitesInViewElevation[0] = 40;
        p.rgdwSatellitesInViewAzimuth[0] = 120;
    };
    Start();
    Wait(env, *dlg, 1000ms);
    // Without a fix there must be a status text; otherwise the first change below would have
    // nothing to remove.
    ASSERT_NE(dlg->m_readings.sourceState, SourceState::Fix);
    ASSERT_FALSE(dlg->m_readings.status.empty());
    const SatelliteList sky = dlg->m_satellites;
    const int draws = dlg->satelliteDraws;

    fix = true;
    Wait(env, *dlg, 1000ms);
    ASSERT_EQ(dlg->m_readings.sourceState, SourceState::Fix);
    EXPECT_TRUE(dlg->m_readings.status.empty());
    EXPECT_EQ(dlg->m_satellites, sky);
    EXPECT_EQ(dlg->satelliteDraws, draws + 1) << "the line went, the screen stayed";

    Wait(env, *dlg, 1000ms);
    // The count stands still although the tick ran, so drawing depends on a change and not on the
    // fix.
    EXPECT_EQ(dlg->satelliteDraws, draws + 1) << "nothing changed";

    fix = false;
    Wait(env, *dlg, 1000ms);
    EXPECT_FALSE(dlg->m_readings.status.empty());
    EXPECT_EQ(dlg->m_satellites, sky);
    EXPECT_EQ(dlg->satelliteDraws, draws + 2) << "the line came back, the screen stayed";
}

TEST_F(DashboardTest, TheTickConvertsAltitudeToFeetAndSpeedToMiles)
{
    env.driver->openSucceeds = false; // nothing overwrites the receiver's values
    Start();
    dlg->m_receiver.m_dAltitude = 100.0;
    dlg->m_receiver.m_dSpeedKmh = 100.0;
    dlg->m_receiver.m_dHeading = 359.5;
    dlg->m_receiver.m_nFixQuality = 2;
    Wait(env, *dlg, 1000ms);
    EXPECT_EQ(dlg->m_readings.altitudeM, 100.0);
    // 100 / 0.3048. The comparison is exact, so another factor or another order of arithmetic
    // shows up in the last digits.
    EXPECT_EQ(dlg->m_readings.altitudeFt, 328.0839895013123);
    EXPECT_EQ(dlg->m_readings.speedKmh, 100.0);
    // 100 times 0.6215, the rounded factor the dialog uses; a more precise one would fail here.
    EXPECT_EQ(dlg->m_readings.speedMph, 62.150000000000006);
    EXPECT_EQ(dlg->m_readings.heading, 359.5);
    EXPECT_EQ(dlg->m_readings.fixQuality, 2);
}

TEST_F(DashboardTest, AReceiverThatDoesNotOpenShowsItsEmptyScreenAndTicksOnWithNothingInIt)
{
    env.driver->openSucceeds = false;
    Start();
    EXPECT_FALSE(dlg->m_bGpsOpen);
    // Taken after the failed open, so any close call made during the attempt is not counted below.
    const int closesAfterOpen = env.driver->closeCalls;
    for (int tick = 1; tick <= 3; ++tick) {
        const int paints = dlg->PaintCount();
        Wait(env, *dlg, 1000ms);
        // The first tick draws (the switch left the hidden check box enabled); the
        // frame then stays the same, and an identical frame is neither drawn nor painted.
        EXPECT_EQ(dlg->satelliteDraws, 2) << "tick " << tick;
        // Only the first tick paints. Afterwards an identical frame costs neither a drawing nor a
        // paint.
        EXPECT_EQ(dlg->PaintCount(), paints + (tick == 1 ? 1 : 0)) << "tick " << tick;
        EXPECT_FALSE(dlg->m_chkMetric.IsWindowEnabled());
        for (const SatelliteInfo& satellite : dlg->m_satellites)
            EXPECT_LE(satellite.prn, 0);
        const DashboardReadings& r = dlg->m_readings;
        EXPECT_EQ(r.heading + r.speedKmh + r.speedMph + r.altitudeM + r.altitudeFt + r.latMinutes + r.lonMinutes, 0.0);
        EXPECT_EQ(r.fixQuality + r.satsInView + r.satsUsed, 0);
    }
    Click(*dlg, dlg->m_btnDetail);
    Wait(env, *dlg, 1000ms);
    // The switch and the first tick after it, as on the satellite view.
    EXPECT_EQ(dlg->detailDraws, 2);
    // A receiver that is not open is not asked for a position on any tick.
    EXPECT_EQ(env.driver->queries, 0);
    dlg.reset();
    // Destroying the dialog must not close a receiver it did not open.
    EXPECT_EQ(env.driver->closeCalls, closesAfterOpen);
}

// The first data is shown as soon as the source has it, once, ahead of the regular
// tick, which keeps its time; nothing waits for it after that tick.
TEST_F(DashboardTest, TheFirstDataMakesOneTickAtOnceAndTheRegularTickKeepsItsTime)
{
    // Tells reports both position and sky from its arrival time on, PositionOnly leaves the sky
    // age at -1, and Silent is reachable without either. TellsNothing installs no state function
    // at all, and DoesNotOpen refuses the open.
    enum class Source { Tells, Silent, PositionOnly, TellsNothing, DoesNotOpen };
    struct Case {
        const char* name;
        Source source;
        std::chrono::milliseconds arrival; // of the position and sky reports
        // 1 where the early tick is expected, 0 where the first query has to wait for the regular
        // tick or does not come.
        int queriesBeforeTheRegularTick;
    };
    const Case cases[] = {
        {"data at 300 ms", Source::Tells, 300ms, 1},
        {"data already there", Source::Tells, 0ms, 1},
        {"data just before the regular tick", Source::Tells, 970ms, 1},
        {"data after the regular tick", Source::Tells, 1500ms, 0},
        {"reachable, no reports", Source::Silent, 0ms, 0},
        {"a position report without a sky", Source::PositionOnly, 100ms, 0},
        {"a driver that tells only its record", Source::TellsNothing, 0ms, 0},
        {"a receiver that does not open", Source::DoesNotOpen, 0ms, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver belongs to the fixture and lives through all cases, so its counters and
        // functions are cleared for each.
        env.driver->Reset();
        env.driver->openSucceeds = c.source != Source::DoesNotOpen;
        // Taken before Start, and the clock stands still during it, so the regular tick is due
        // exactly 1000 ms after this.
        const std::chrono::milliseconds start = env.clock.Now();
        if (c.source != Source::TellsNothing) {
            env.driver->sourceState = [&, start] {
                GpsSourceState state;
                state.reachable = true;
                // Arrival is measured from the start of this case, because the clock keeps running
                // from one case to the next.
                if (c.source != Source::Silent && env.clock.Now() - start >= c.arrival) {
                    state.reportAgeMs = 0;
                    state.skyAgeMs = c.source == Source::PositionOnly ? -1 : 0;
                }
                return state;
            };
        }
        Start();
        const std::chrono::milliseconds regularDue = start + 1000ms;
        EXPECT_EQ(RefreshDue(*dlg), regularDue);
        const int drawsAtStart = dlg->Draws();
        std::optional<std::chrono::milliseconds> firstTick;
        // Steps of 10 ms show when the early tick came. The loop stops at 990 ms, just short of
        // the regular tick, so any query counted here came from the early one.
        while (env.clock.Now() + 10ms < regularDue) {
            Wait(env, *dlg, 10ms);
            if (!firstTick && env.driver->queries > 0)
                firstTick = env.clock.Now() - start;
        }
        // Also rules out a second early tick: data that stays available must still give one query.
        EXPECT_EQ(env.driver->queries, c.queriesBeforeTheRegularTick);
        if (c.queriesBeforeTheRegularTick > 0) {
            ASSERT_TRUE(firstTick);
            // At the first poll that finds the data, and with the frame drawn.
            EXPECT_GE(*firstTick, c.arrival);
            // The latest allowed moment is one poll interval after the arrival, plus the 10 ms
            // step by which this loop may notice it late.
            EXPECT_LE(*firstTick, c.arrival + std::chrono::milliseconds(FIRST_DATA_POLL_MS) + 10ms);
            EXPECT_EQ(dlg->Draws(), drawsAtStart + 1);
            // Once the data is shown, the polling timer is gone.
            EXPECT_FALSE(WindowManager::Instance().FindTimer(&*dlg, FIRST_DATA_TIMER_ID));
        }
        // The regular tick comes when it always did, whatever came before it.
        EXPECT_EQ(RefreshDue(*dlg), regularDue);
        Wait(env, *dlg, regularDue - env.clock.Now());
        // The regular tick adds one query if the receiver opened and none if it did not.
        const int opened = c.source == Source::DoesNotOpen ? 0 : 1;
        EXPECT_EQ(env.driver->queries, c.queriesBeforeTheRegularTick + opened);
        EXPECT_EQ(RefreshDue(*dlg), regularDue + 1000ms);
        // The regular tick ends the polling in every case, also when no data has come.
        EXPECT_FALSE(WindowManager::Instance().FindTimer(&*dlg, FIRST_DATA_TIMER_ID));
        // Data that comes later waits for the next regular tick.
        const int queries = env.driver->queries;
        const int stateQueries = env.driver->stateQueries;
        // Again stops 10 ms before the next tick. In the case that arrives at 1500 ms the data
        // comes within this wait and must cause neither a query nor a look at the source's state.
        Wait(env, *dlg, 990ms);
        EXPECT_EQ(env.driver->queries, queries);
        EXPECT_EQ(env.driver->stateQueries, stateQueries);
        dlg.reset();
    }
}

TEST_F(DashboardTest, ATickDrawsOnlyWhenWhatItWouldDrawChanged)
{
    // The driver's function reads signal and latitude by reference, so a step changes the next
    // tick's data by changing these.
    std::uint32_t snr = 30;
    double latitude = 48.0;
    env.driver->fill = [&](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_SATELLITE_COUNT
            | GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS
            | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
        p.FixQuality = GPS_FIX_QUALITY_GPS;
        p.dblLatitude = latitude;
        p.dblLongitude = 11.0;
        p.dwSatellitesInView = 1;
        p.dwSatelliteCount = 1;
        p.rgdwSatellitesInViewPRNs[0] = 9;
        p.rgdwSatellitesUsedPRNs[0] = 9;
        p.rgdwSatellitesInViewSignalToNoiseRatio[0] = snr;
    };
    Start();
    Wait(env, *dlg, 1000ms); // the first tick after a switch always draws

    struct Step {
        const char* name;
        std::function<void()> change;
        bool detailView; // the screen the step runs on
        bool draws;
    };
    // The steps build on each other and stay on the screen the earlier ones chose. Data that the
    // current screen does not show must not cause a drawing, while a moved focus or a changed unit
    // must.
    const Step steps[] = {
        {"satellite view, nothing changed", [] {}, false, false},
        {"satellite view, only the position moved (not drawn on this screen)", [&] { latitude += 0.001; },
         false, false},
        {"satellite view, a signal changed", [&] { ++snr; }, false, true},
        {"satellite view, Tab moved the focus", [&] { Press(*dlg, HostKey::Tab); }, false, true},
        {"detail view, first tick after the switch", [&] { Click(*dlg, dlg->m_btnDetail); }, true, true},
        {"detail view, nothing changed", [] {}, true, false},
        {"detail view, only a signal changed (not drawn on this screen)", [&] { ++snr; }, true, false},
        {"detail view, the position moved", [&] { latitude += 0.001; }, true, true},
        {"detail view, the unit setting changed", [&] { dlg->m_chkMetric.SetCheck(BST_UNCHECKED); }, true, true},
        {"detail view, nothing changed again", [] {}, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_EQ(dlg->m_bDetailView, step.detailView ? TRUE : FALSE);
        // Counted after the change, so the drawing a switch makes itself is left out and only the
        // tick's is measured.
        const int draws = dlg->Draws();
        const int paints = dlg->PaintCount();
        Wait(env, *dlg, 1000ms);
        EXPECT_EQ(dlg->Draws(), draws + (step.draws ? 1 : 0));
        if (!step.draws) {
            EXPECT_EQ(dlg->PaintCount(), paints) << "an identical frame was painted";
        }
    }
    // The readings are copied on every tick, drawn or not.
    EXPECT_DOUBLE_EQ(dlg->m_readings.latMinutes, latitude * 60.0);
}

TEST_F(DashboardTest, ATickAfterAFailedDrawingDrawsAgain)
{
    Start();
    Wait(env, *dlg, 1000ms);
    dlg->failRenderer = true;
    // The dialog is now on the Detail View without a finished frame, so the next tick must draw
    // although no data has changed.
    Click(*dlg, dlg->m_btnDetail); // the switch's drawing fails
    dlg->failRenderer = false;
    const int draws = dlg->detailDraws;
    Wait(env, *dlg, 1000ms);
    EXPECT_EQ(dlg->detailDraws, draws + 1);
    dlg->m_chkMetric.SetCheck(BST_UNCHECKED); // a new frame for the next tick
    dlg->failRenderer = true;
    Wait(env, *dlg, 1000ms); // the tick's drawing fails
    dlg->failRenderer = false;
    Wait(env, *dlg, 1000ms);
    // The counter includes drawings that throw: the recovery after the switch, the failing tick,
    // and the repeat, which has the same content as the failed one.
    EXPECT_EQ(dlg->detailDraws, draws + 3) << "the frame after a failed one is drawn, not taken as shown";
}

TEST(LargeScreenRule, ASideLongerThan500PixelsIsLarge)
{
    struct Case {
        int width, height;
        BOOL large;
    };
    // Exactly 500 is still small and 501 on either side is large, whichever way the screen is
    // turned.
    const Case cases[] = {{480, 640, TRUE}, {640, 480, TRUE}, {240, 320, FALSE}, {320, 240, FALSE},
                          {500, 500, FALSE}, {500, 501, TRUE}, {501, 500, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(IsLargeScreen(RECT{0, 0, c.width, c.height}), c.large);
        // Measured as sides, not as edges: a window off the origin is the same size.
        EXPECT_EQ(IsLargeScreen(RECT{10, 20, 10 + c.width, 20 + c.height}), c.large);

        // The rule is then checked through a real dialog on a screen of that size, which must take
        // the same decision and make its buffer that large.
        TestEnvironment env(ProfileOfSize(c.width, c.height));
        TestDashboard dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.PumpMessages();
        EXPECT_EQ(dlg.m_bLargeScreen, c.large);
        EXPECT_EQ(dlg.m_bmpBuffer.Width(), c.width);
        EXPECT_EQ(dlg.m_bmpBuffer.Height(), c.height);
    }
}

// A modal run ended by each of the ways out; the receiver is closed and the sentence
// log is written when the dialog object goes.
TEST(DashboardModalRun, ExitOkAndCancelEndItCloseTheReceiverAndWriteTheLog)
{
    struct Case {
        const char* name;
        // Queues the events that end the run; it is called before DoModal, when the dialog has no
        // window yet.
        std::function<void(ScriptedHost&, CDashboardDlg&)> script;
        intptr_t result;
    };
    const Case cases[] = {
        {"Exit",
         [](ScriptedHost& host, CDashboardDlg& dlg) {
             // The button has its place only once the dialog is up, so finding its centre is put
             // off until the script reaches this point. The click is queued from there.
             host.ThenRun([&host, &dlg] {
                 const POINT centre = CentreOf(dlg.m_btnExit);
                 host.ThenClick(centre.x, centre.y);
             });
         },
         IDOK},
        {"OK", [](ScriptedHost& host, CDashboardDlg&) { host.Then(HostEvent::KeyPress(HostKey::Enter)); }, IDOK},
        {"cancel", [](ScriptedHost& host, CDashboardDlg&) { host.Then(HostEvent::KeyPress(HostKey::Escape)); },
         IDCANCEL},
        {"closing the window", [](ScriptedHost& host, CDashboardDlg&) { host.Then(HostEvent::CloseWindow()); },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        // A signal that changes on every query, so every tick has a new frame to draw.
        env.driver->fill = [snr = 20u](GPS_POSITION& p) mutable {
            p.dwValidFields = GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS
                | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
            p.dwSatellitesInView = 1;
            p.rgdwSatellitesInViewPRNs[0] = 9;
            p.rgdwSatellitesInViewSignalToNoiseRatio[0] = ++snr;
        };
        ScriptedHost host(env.clock);
        SetWindowHost(&host);
        {
            TestDashboard dlg;
            // Ticks fall at 1000 and 2000 ms, and the ending event comes halfway to the third.
            host.ThenWait(2500ms); // two ticks first
            c.script(host, dlg);
            EXPECT_EQ(dlg.DoModal(), c.result);
            // The drawing at initialisation and the two ticks.
            EXPECT_EQ(dlg.satelliteDraws, 3);
            EXPECT_FALSE(dlg.m_bGpsOpen);
            EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
            // The receiver is closed once by the end of the run, and the dialog object is still
            // alive at this point.
            EXPECT_EQ(env.driver->closeCalls, 1);
            // The log must not exist yet: it is written by the destructor, which runs at the end
            // of this inner block.
            EXPECT_FALSE(std::filesystem::exists(env.SentenceLog()));
            EXPECT_GE(host.PresentCount(), 1);
            // The bottom left pixel that reached the host shows the bar's grey, so the buffer was
            // really presented.
            EXPECT_EQ(host.PixelAt(0, 639), 0x848484u);
        }
        EXPECT_TRUE(std::filesystem::exists(env.SentenceLog()));
        // Either the host was told of no busy change or the last one switched the indication off.
        EXPECT_TRUE(host.BusyChanges().empty() || !host.BusyChanges().back());
        // The host is a local object, so it is taken out before it goes out of scope.
        SetWindowHost(nullptr);
    }
}

} // namespace
