// The window model on its own: a small dialog with one owner-drawn button and one check
// box, driven by pointer, keys and a manual clock.
#include "platform/device/ActiveDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/window/CDialog.h"
#include "platform/window/EmulatedShell.h"
#include "tests/support/ScriptedHost.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs a small dialog with three controls and checks what it paints, who holds the focus, which
// clicks and timer ticks it gets and how it ends. The dialog and its buttons only record: ids of
// clicks, times of ticks, draw states. The fixture installs a manual clock, creates the dialog and
// feeds it one host event at a time, pumping messages after each so that results are there when
// the expectations read them. The last two tests go through DoModal instead, first with no host
// and then with a scripted one.
constexpr int IDC_BUTTON = 10;
constexpr int IDC_BOX = 11;
constexpr int IDC_OTHER = 12;
constexpr UINT_PTR TIMER = 7;

class RecordingButton : public CButton {
public:
    // Solid red tells this drawing apart from the dialog's own paint when a test reads a pixel
    // back.
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        states.push_back(item->itemState);
        rect = item->rcItem;
        item->hDC->FillSolidRect(item->rcItem, RGB(255, 0, 0));
    }
    std::vector<UINT> states;
    RECT rect{};
};

// Controls in dialog units; on the default (large) screen a unit is 3 pixels across and
// 3.25 down, so the button covers x 30-180, y 39-104.
class ModelDialog : public CDialog {
public:
    // The order of the entries is the tab order: box, button, other. The box therefore gets the
    // first focus although it lies below the buttons.
    ModelDialog()
        : CDialog(DialogTemplate{L"model", 200, 200,
                                 {{IDC_BOX, WS_TABSTOP | BS_AUTOCHECKBOX, L"Box", 10, 40, 60, 10},
                                  {IDC_BUTTON, WS_TABSTOP | BS_OWNERDRAW, L"Button", 10, 12, 50, 20},
                                  {IDC_OTHER, WS_TABSTOP | BS_OWNERDRAW, L"Other", 80, 12, 50, 20}}})
    {
    }

    // Ties the members to the template's ids, so that GetDlgItem gives back their addresses and
    // drawing reaches RecordingButton::DrawItem.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_BUTTON, button);
        DDX_Control(pDX, IDC_BOX, box);
        DDX_Control(pDX, IDC_OTHER, other);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // IDOK (1) and IDCANCEL (2) are left to CDialog, which ends the dialog with them; the
        // control ids 10 to 12 are above both and are recorded here.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) > IDCANCEL) {
            clicks.push_back(LOWORD(wParam));
            if (throwOnClick) {
                // Lives on the stack, so unwinding from the throw below runs its destructor and
                // takes the busy cursor away.
                CWaitCursor wait;
                throw std::runtime_error("handler failed");
            }
            return 0;
        }
        if (message == WM_TIMER)
            ticks.push_back(env_now());
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // Reads the installed clock, which is the manual one in these tests, so tick times can be
    // compared exactly.
    static std::chrono::milliseconds env_now() { return GetWindowClock().Now(); }

    RecordingButton button;
    RecordingButton other;
    CButton box;
    std::vector<int> clicks;
    std::vector<std::chrono::milliseconds> ticks;
    bool throwOnClick = false;
};

class WindowModelTest : public ::testing::Test {
protected:
    // The clock goes in before the dialog exists, so no timer is ever measured on another one. The
    // pump at the end delivers the first paint, which tests reading pixels rely on.
    void SetUp() override
    {
        SetActiveDevice(DeviceProfile{});
        ResetEmulatedShell();
        SetWindowClock(&clock);
        ASSERT_TRUE(dialog.Create());
        dialog.PumpMessages();
    }
    // The window goes while its clock is still installed; then the global pointers are cleared, as
    // the clock dies with the fixture.
    void TearDown() override
    {
        dialog.DestroyWindow();
        SetWindowHost(nullptr);
        SetWindowClock(nullptr);
    }

    void Step(HostEvent event)
    {
        dialog.HandleHostEvent(event);
        dialog.PumpMessages();
    }

    // Declared before the dialog and therefore destroyed after it.
    ManualWindowClock clock;
    ModelDialog dialog;
};

TEST_F(WindowModelTest, ControlsComeFromTheTemplateInDialogUnits)
{
    RECT rect;
    dialog.button.GetWindowRect(&rect);
    EXPECT_EQ(rect, (RECT{30, 39, 180, 104}));
    EXPECT_EQ(dialog.button.GetWindowText(), L"Button");
    EXPECT_EQ(dialog.GetDlgItem(IDC_BOX), &dialog.box);
    EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
    // OnInitDialog returned TRUE: the first tab stop has the focus.
    EXPECT_EQ(CWnd::GetFocus(), &dialog.box);
}

TEST_F(WindowModelTest, APressShowsThePressedPictureAndAReleaseInsideClicks)
{
    struct Case {
        const char* name;
        POINT release;
        bool enabled;
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {"release inside", {100, 60}, true, {IDC_BUTTON}},
        {"release outside", {300, 300}, true, {}},
        {"disabled", {100, 60}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.clicks.clear();
        // Each case starts with the focus elsewhere, so ODS_FOCUS after the press shows that the
        // press itself moved it.
        dialog.box.SetFocus();
        dialog.button.EnableWindow(c.enabled);
        dialog.PumpMessages();
        // Cleared after the pump, so that draws caused by the set-up are not taken for the
        // press's.
        dialog.button.states.clear();
        Step(HostEvent::PointerDown(100, 60));
        if (c.enabled) {
            ASSERT_FALSE(dialog.button.states.empty());
            EXPECT_EQ(dialog.button.states.back(), ODS_SELECTED | ODS_FOCUS);
        } else {
            // A disabled button may be redrawn or not; if it is, it must not look pressed.
            EXPECT_TRUE(dialog.button.states.empty() || dialog.button.states.back() == ODS_DISABLED);
            EXPECT_NE(CWnd::GetFocus(), &dialog.button);
        }
        Step(HostEvent::PointerUp(c.release.x, c.release.y));
        EXPECT_EQ(dialog.clicks, c.clicks);
        if (c.enabled) {
            // Holds for the release outside as well: the pressed look goes, the focus stays.
            EXPECT_EQ(dialog.button.states.back(), ODS_FOCUS);
        }
    }
}

TEST_F(WindowModelTest, OwnerDrawnButtonsDrawOverThePaintAndReportTheirState)
{
    dialog.other.EnableWindow(FALSE);
    dialog.button.SetFocus();
    dialog.PumpMessages();
    EXPECT_EQ(dialog.button.states.back(), ODS_FOCUS);
    EXPECT_EQ(dialog.other.states.back(), ODS_DISABLED);
    EXPECT_EQ(dialog.Surface().GetPixel(dialog.button.rect.left, dialog.button.rect.top), RGB(255, 0, 0));

    // A control of no size is not drawn.
    dialog.other.MoveWindow(-1, -1, 0, 0);
    dialog.other.states.clear();
    dialog.PumpMessages();
    EXPECT_TRUE(dialog.other.states.empty());
    EXPECT_FALSE(dialog.other.IsWindowVisible());
}

TEST_F(WindowModelTest, AVisibleCheckBoxIsABoxWithATickWhenChecked)
{
    RECT rect;
    dialog.box.GetWindowRect(&rect);
    const int side = rect.bottom - rect.top; // 32 pixels: clamped to 26 on a large screen
    const int top = rect.top + (side - 26) / 2;
    // Counts non-white pixels in the middle 22 by 22 of the 26-pixel box, leaving two pixels at
    // each edge so that the frame is not taken for a tick.
    auto inkInsideBox = [&] {
        int ink = 0;
        for (int y = top + 2; y < top + 24; ++y)
            for (int x = rect.left + 2; x < rect.left + 24; ++x)
                if (dialog.Surface().GetPixel(x, y) != RGB(255, 255, 255))
                    ++ink;
        return ink;
    };
    EXPECT_EQ(dialog.Surface().GetPixel(rect.left, top), RGB(0, 0, 0));
    EXPECT_EQ(dialog.Surface().GetPixel(rect.left + 1, top + 1), RGB(255, 255, 255));
    EXPECT_EQ(inkInsideBox(), 0);
    dialog.box.SetCheck(BST_CHECKED);
    dialog.PumpMessages();
    EXPECT_GT(inkInsideBox(), 10);
}

TEST_F(WindowModelTest, KeysMoveTheFocusToggleTheBoxAndEndTheDialog)
{
    dialog.other.EnableWindow(FALSE);
    Step(HostEvent::KeyPress(HostKey::Tab));
    EXPECT_EQ(CWnd::GetFocus(), &dialog.button);
    Step(HostEvent::KeyPress(HostKey::Tab)); // past the disabled one, round to the start
    EXPECT_EQ(CWnd::GetFocus(), &dialog.box);
    dialog.other.EnableWindow(TRUE);
    dialog.button.ShowWindow(SW_HIDE);
    Step(HostEvent::KeyPress(HostKey::Tab)); // past the hidden one
    EXPECT_EQ(CWnd::GetFocus(), &dialog.other);
    dialog.button.ShowWindow(SW_SHOW);
    dialog.other.EnableWindow(FALSE);
    dialog.box.SetFocus();

    Step(HostEvent::KeyPress(HostKey::Space));
    EXPECT_EQ(dialog.box.GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.clicks, std::vector<int>{IDC_BOX});
    Step(HostEvent::KeyPress(HostKey::Space));
    EXPECT_EQ(dialog.box.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.clicks.size(), 2u);
    // A box nobody can see keeps the focus but ignores the key: of no size, hidden, or
    // disabled, it neither toggles nor clicks.
    RECT shown;
    // Taken before the first case shrinks the box, as it is what puts the box back.
    dialog.box.GetWindowRect(&shown);
    const std::pair<const char*, std::function<void()>> unseen[] = {
        {"no size", [&] { dialog.box.MoveWindow(-1, -1, 0, 0); }},
        {"hidden", [&] { dialog.box.ShowWindow(SW_HIDE); }},
        {"disabled", [&] { dialog.box.EnableWindow(FALSE); }},
    };
    for (const auto& [name, hide] : unseen) {
        SCOPED_TRACE(name);
        hide();
        // Without the focus on the box the key would go elsewhere and the checks below would pass
        // for the wrong reason.
        ASSERT_EQ(CWnd::GetFocus(), &dialog.box);
        Step(HostEvent::KeyPress(HostKey::Space));
        EXPECT_EQ(dialog.box.GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(dialog.clicks.size(), 2u);
        // All three ways of hiding are undone whichever was used, so each case starts from a
        // usable box.
        dialog.box.MoveWindow(&shown);
        dialog.box.ShowWindow(SW_SHOW);
        dialog.box.EnableWindow(TRUE);
    }
    // Space on a button is not a click here.
    dialog.button.SetFocus();
    Step(HostEvent::KeyPress(HostKey::Space));
    EXPECT_EQ(dialog.clicks.size(), 2u);

    Step(HostEvent::KeyPress(HostKey::Escape));
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
}

TEST_F(WindowModelTest, TimersFireEveryPeriodAndARestartWaitsAFullPeriod)
{
    const auto start = clock.Now();
    ASSERT_EQ(dialog.SetTimer(TIMER, 1000), TIMER);
    clock.Advance(999ms);
    dialog.PumpMessages();
    EXPECT_TRUE(dialog.ticks.empty());
    clock.Advance(1ms);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.ticks, std::vector<std::chrono::milliseconds>{start + 1000ms});

    // Restarted 500 ms into a period: the next tick is 1000 ms after the restart.
    clock.Advance(500ms);
    dialog.KillTimer(TIMER);
    dialog.SetTimer(TIMER, 1000);
    // Counted from the start, the restart came at 1500 ms and this is 2100 ms: the old schedule
    // would have ticked at 2000, the new one is due at 2500.
    clock.Advance(600ms);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.ticks.size(), 1u);
    clock.Advance(400ms);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.ticks.size(), 2u);

    // A loop that comes late gets one tick, not a burst, and the period goes on from now.
    clock.Advance(3500ms);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.ticks.size(), 3u);
    EXPECT_EQ(WindowManager::Instance().FindTimer(&dialog, TIMER)->due, clock.Now() + 1000ms);

    EXPECT_TRUE(dialog.KillTimer(TIMER));
    // The second call finds no timer left and says so.
    EXPECT_FALSE(dialog.KillTimer(TIMER));
    clock.Advance(5000ms);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.ticks.size(), 3u);
    EXPECT_EQ(dialog.SetTimer(TIMER, 1000, [](HWND, UINT, UINT_PTR, DWORD) {}), 0u) << "callbacks are refused";
}

TEST_F(WindowModelTest, AHandlerThatThrowsIsReportedAndTheBusyCursorIsRestored)
{
    dialog.throwOnClick = true;
    Step(HostEvent::PointerDown(100, 60));
    Step(HostEvent::PointerUp(100, 60));
    EXPECT_EQ(WindowManager::Instance().LastReportedError(), L"handler failed");
    EXPECT_FALSE(WindowManager::Instance().IsBusyCursorShown());
    EXPECT_FALSE(dialog.HasEnded());
    dialog.throwOnClick = false;
    // The earlier press left the focus on the button, yet Enter gives IDOK.
    Step(HostEvent::KeyPress(HostKey::Enter));
    EXPECT_EQ(dialog.GetResult(), IDOK);
}

// The result -1 differs from both IDOK and IDCANCEL, and no window is left behind.
TEST(ModalRun, WithoutAHostItFailsAtOnce)
{
    SetWindowHost(nullptr);
    ModelDialog dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(ModalRun, TheHostWaitsUntilTheNextTimerAndSeesThePaintsAndTheBusyCursor)
{
    SetActiveDevice(DeviceProfile{});
    ResetEmulatedShell();
    ManualWindowClock clock;
    SetWindowClock(&clock);
    ScriptedHost host(clock);
    SetWindowHost(&host);
    ModelDialog dialog;
    // The script is queued first because DoModal returns only when the dialog has ended. A 250 ms
    // timer over a wait of 1000 ms ticks at 250, 500, 750 and 1000, hence the four ticks expected.
    host.ThenRun([&] { dialog.SetTimer(TIMER, 250); })
        .ThenWait(1000ms)
        .ThenRun([&] {
            EXPECT_EQ(dialog.ticks.size(), 4u);
            dialog.BeginWaitCursor();
            dialog.EndWaitCursor();
        })
        .ThenClick(100, 60)
        .Then(HostEvent::KeyPress(HostKey::Enter));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.clicks, std::vector<int>{IDC_BUTTON});
    EXPECT_EQ(host.BusyChanges(), (std::vector<bool>{true, false}));
    EXPECT_GE(host.PresentCount(), 2);
    EXPECT_EQ(host.LastWidth(), 480);
    EXPECT_EQ(host.LastHeight(), 640);
    // The host's pixels have red in the high byte, while RGB(255, 0, 0) has it in the low one.
    EXPECT_EQ(host.PixelAt(100, 60), 0xFF0000u);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(WindowManager::Instance().Timers().empty()) << "timers die with the window";
    // Host and clock are locals, so the global pointers must be cleared before they go out of
    // scope.
    SetWindowHost(nullptr);
    SetWindowClock(nullptr);
}

} // namespace
