// The dialog's own drawing: the frame's control placement, the Home check box, and the
// painted window matching the screens as the reference images compose them.
#include "ScreenComposer.h"
#include "platform/gdi/BitmapCompare.h"
#include "platform/window/CWinApp.h"
#include "res/LoadResourceBitmap.h"
#include "tests/support/ComparingHost.h"
#include "tests/support/DashboardTestSupport.h"
#include "ui/ButtonPictures.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

RECT RectOf(const CWnd& control)
{
    RECT r;
    control.GetWindowRect(&r);
    return r;
}

struct SizeCase {
    int width, height;
    int a; // bar height and button side
};

class DashboardScreens : public ::testing::TestWithParam<SizeCase> {
protected:
    DashboardScreens() : env(ProfileOfSize(GetParam().width, GetParam().height)) {}
    void SetUp() override
    {
        app.SetRegistryKey(L"Kelvane");
        dlg.emplace();
        ASSERT_TRUE(dlg->Create());
        dlg->PumpMessages();
    }
    void TearDown() override { dlg.reset(); }

    TestEnvironment env;
    CWinApp app{L"kelvane"};
    std::optional<TestDashboard> dlg;
};

TEST_P(DashboardScreens, FramePlacesTheBarButtonsAndHidesTheCheckBox)
{
    const SizeCase c = GetParam();
    const LONG y = c.height - c.a;
    EXPECT_EQ(RectOf(dlg->m_btnView), (RECT{c.width - 4 * c.a, y, c.width - 3 * c.a, c.height}));
    EXPECT_EQ(RectOf(dlg->m_btnDetail), (RECT{c.width - 3 * c.a, y, c.width - 2 * c.a, c.height}));
    EXPECT_EQ(RectOf(dlg->m_btnExit), (RECT{c.width - 2 * c.a, y, c.width - c.a, c.height}));
    EXPECT_FALSE(dlg->m_chkMetric.IsWindowVisible());
    // The next tick's frame disables it again after the switch had enabled it.
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    EXPECT_FALSE(dlg->m_chkMetric.IsWindowEnabled());
    EXPECT_EQ(RectOf(dlg->m_chkMetric), (RECT{-1, -1, -1, -1}));
}

// The composition the reference images and the review tool use is what the window shows.
TEST_P(DashboardScreens, PaintedScreensAreTheComposedScreens)
{
    const SizeCase c = GetParam();
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    const BitmapDifference satellite =
        CompareBitmaps(ComposeScreen(c.width, c.height, Screen::Satellite, dlg->m_readings, {}, true), dlg->Surface());
    EXPECT_TRUE(satellite.Matches()) << "satellite view: " << satellite.Describe();

    dlg->OnDetailView();
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    const BitmapDifference detail =
        CompareBitmaps(ComposeScreen(c.width, c.height, Screen::Detail, dlg->m_readings, {}, true), dlg->Surface());
    EXPECT_TRUE(detail.Matches()) << "detail view: " << detail.Describe();
}

// A run in nautical units shows them while the box is unticked; ticked, metric as ever.
TEST_P(DashboardScreens, TheUntickedBoxShowsTheRunsNauticalUnits)
{
    const SizeCase c = GetParam();
    dlg->m_uncheckedUnits = DisplayUnits::Nautical;
    dlg->m_chkMetric.SetCheck(BST_UNCHECKED);
    dlg->OnDetailView();
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    auto shows = [&](DisplayUnits units) {
        return CompareBitmaps(ComposeScreen(c.width, c.height, Screen::Detail, dlg->m_readings, {}, units),
                              dlg->Surface())
            .Matches();
    };
    EXPECT_TRUE(shows(DisplayUnits::Nautical));
    EXPECT_FALSE(shows(DisplayUnits::Imperial)) << "the plates say kn, not mph";

    dlg->m_chkMetric.SetCheck(BST_CHECKED);
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    EXPECT_TRUE(shows(DisplayUnits::Metric));
}

TEST_P(DashboardScreens, DisabledViewButtonShowsItsDimmedPicture)
{
    const SizeCase c = GetParam();
    const int disabledId = c.a == 96 ? 167 : 172;
    const CBitmap picture = LoadResourceBitmap(disabledId);
    ASSERT_EQ(picture.Width(), c.a); // same size: copied pixel for pixel
    const CBitmap& surface = dlg->Surface();
    for (int y = 0; y < c.a; y += 7)
        for (int x = 0; x < c.a; x += 7)
            ASSERT_EQ(surface.GetPixel(c.width - 4 * c.a + x, c.height - c.a + y), picture.GetPixel(x, y))
                << x << ", " << y;
}

TEST_P(DashboardScreens, HomeShowsTheCheckBoxAboveTheBarAndItsLabel)
{
    const SizeCase c = GetParam();
    const int s = c.a / 48;
    dlg->OnHome();
    dlg->PumpMessages();
    const LONG barTop = c.height - c.a;
    EXPECT_TRUE(dlg->m_chkMetric.IsWindowEnabled());
    EXPECT_TRUE(dlg->m_chkMetric.IsWindowVisible());
    EXPECT_EQ(RectOf(dlg->m_chkMetric), (RECT{10 * s, barTop - 30 * s, 25 * s, barTop - 15 * s}));
    const CBitmap& surface = dlg->Surface();
    int ink = 0;
    for (int y = barTop - 30 * s; y < barTop; ++y)
        for (int x = 27 * s; x < 150 * s; ++x)
            ink += surface.GetPixel(x, y) == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(ink, 0) << "no label";
    // Still on Home at the next tick: the frame leaves the check box alone.
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    EXPECT_EQ(dlg->homeDraws, 2);
    EXPECT_TRUE(dlg->m_chkMetric.IsWindowVisible());
}

// The dashboard as it drew before it kept a base: the frame with its fills, the renderer
// over all of it, and bar buttons that load and stretch their pictures afresh.
class DashboardFromScratch : public TestDashboard {
public:
    void RedrawFromScratch()
    {
        const bool large = m_bLargeScreen != FALSE;
        const struct {
            CMyButton& button;
            int id;
        } buttons[] = {{m_btnExit, IDC_EXIT}, {m_btnHome, IDC_HOME}, {m_btnView, IDC_VIEW}, {m_btnDetail, IDC_DETAIL_VIEW}};
        for (const auto& b : buttons) {
            const ButtonPictureIds ids = BarButtonPictures(b.id, large);
            b.button.LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                                 static_cast<UINT>(ids.focused), static_cast<UINT>(ids.disabled));
        }
        DrawScreenFrame(TRUE);
        RECT r{};
        GetWindowRect(&r);
        const ScreenRect window{r.left, 0, r.right, r.bottom};
        if (m_bDetailView)
            RenderDetailView(m_dcMem, window, large, m_readings,
                             m_chkMetric.GetCheck() == BST_CHECKED ? DisplayUnits::Metric : m_uncheckedUnits,
                             ResourceArtwork());
        else
            RenderSatelliteView(m_dcMem, window, large, m_readings, m_satellites, ResourceArtwork());
        InvalidateRect(nullptr, FALSE);
    }
};

CBitmap CopyOf(const CBitmap& b)
{
    CBitmap copy;
    copy.CreateBitmap(b.Width(), b.Height(), 1, 32, b.Bits());
    return copy;
}

// Each painted tick, drawn over the screen's base and painted only where it changed, against
// the same moment drawn whole: across ticks that move the readings, a screen switch (which
// also enables and disables bar buttons), a pressed and a focused button, a change of the
// screen's size and a turn. The host checks that every pixel each paint changed lies in the
// rectangles it was given.
TEST(DashboardScreenBase, PaintedTicksMatchTheScreenDrawnWhole)
{
    ComparingHost host;
    SetWindowHost(&host);
    struct Uninstall {
        ~Uninstall() { SetWindowHost(nullptr); }
    } uninstall;
    TestEnvironment env(ProfileOfSize(240, 320));
    int heading = 0;
    env.driver->fill = [&heading](GPS_POSITION& p) {
        p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_HEADING | GPS_VALID_SPEED |
                          GPS_VALID_ALTITUDE_WRT_SEA_LEVEL | GPS_VALID_SATELLITE_COUNT |
                          GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS |
                          GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH |
                          GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
        p.FixQuality = heading % 2 ? GPS_FIX_QUALITY_GPS : GPS_FIX_QUALITY_UNKNOWN;
        p.dblLatitude = 48.1173 + heading * 0.001;
        p.dblLongitude = -11.5166;
        p.flHeading = static_cast<float>(heading * 37 % 360);
        p.flSpeed = static_cast<float>(heading * 11);
        p.flAltitudeWRTSeaLevel = static_cast<float>(heading * 123);
        p.dwSatelliteCount = static_cast<DWORD>(heading % 12);
        p.dwSatellitesInView = 4;
        for (DWORD i = 0; i < 4; ++i) {
            p.rgdwSatellitesInViewPRNs[i] = 3 + i + static_cast<DWORD>(heading);
            p.rgdwSatellitesInViewElevation[i] = 20 * i + static_cast<DWORD>(heading);
            p.rgdwSatellitesInViewAzimuth[i] = 80 * i + 7 * static_cast<DWORD>(heading);
            p.rgdwSatellitesInViewSignalToNoiseRatio[i] = 10 * i + static_cast<DWORD>(heading);
        }
        ++heading;
    };
    CWinApp app{L"kelvane"};
    app.SetRegistryKey(L"Kelvane");
    DashboardFromScratch dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PumpMessages();

    auto check = [&](const char* moment) {
        const CBitmap overBase = CopyOf(dlg.Surface());
        dlg.RedrawFromScratch();
        dlg.PumpMessages();
        const BitmapDifference d = CompareBitmaps(dlg.Surface(), overBase);
        EXPECT_TRUE(d.Matches()) << moment << ": " << d.Describe();
    };
    // Two ticks: the first after a whole redraw copies all of the base, the second only
    // where the first drew, and paints only that and what it drew itself.
    int partialTicks = 0;
    auto tick = [&] {
        Wait(env, dlg, std::chrono::milliseconds(1000));
        const int paints = dlg.PaintCount();
        Wait(env, dlg, std::chrono::milliseconds(1000));
        if (dlg.PaintCount() > paints && !dlg.LastPaintRects().empty()) {
            ++partialTicks;
            // The most a tick here changes: the lamp, the compass needle from a heading to its
            // rest, the other needles, the texts and the status line coming or going.
            EXPECT_LT(host.LastChangedArea() * 3, static_cast<long long>(dlg.Surface().Width()) * dlg.Surface().Height())
                << "a third of the window or more for a few moving pieces";
        }
    };

    tick();
    check("satellite view");
    tick();
    check("satellites moved");
    dlg.OnDetailView();
    dlg.PumpMessages();
    check("switched to the detail view");
    tick();
    check("detail tick");
    tick();
    check("needles moved, lamp changed");

    auto pressView = [&](const char* pressed, const char* focused) {
        const POINT view = CentreOf(dlg.m_btnView);
        dlg.HandleHostEvent(HostEvent::PointerDown(view.x, view.y));
        dlg.PumpMessages();
        check(pressed);
        dlg.HandleHostEvent(HostEvent::PointerUp(0, 0)); // let go elsewhere: no click, focus stays
        tick();
        check(focused);
    };
    pressView("view button pressed", "view button focused");

    DeviceProfile larger = ActiveDevice();
    larger.screenWidth = 480;
    larger.screenHeight = 640;
    SetActiveDevice(larger);
    // The window grows at this tick; its paint then chooses the large set for the next one.
    tick();
    ASSERT_TRUE(dlg.m_bLargeScreen);
    ASSERT_EQ(dlg.Surface().Width(), 480);
    tick();
    check("the large screen");
    tick();
    check("large tick");
    // Large pictures are scaled to the button: each state's own.
    pressView("large view button pressed", "large view button focused");
    dlg.OnView();
    dlg.PumpMessages();
    check("back to the satellite view");
    EXPECT_EQ(dlg.m_bmpBuffer.Width(), 480);
    EXPECT_EQ(dlg.m_bmpBuffer.Height(), 640);

    DeviceProfile turned = ActiveDevice();
    turned.screenWidth = 640;
    turned.screenHeight = 480;
    SetActiveDevice(turned);
    tick();
    ASSERT_EQ(dlg.Surface().Width(), 640);
    EXPECT_EQ(dlg.m_bmpBuffer.Width(), 640) << "the buffer follows the window";
    EXPECT_EQ(dlg.m_bmpBuffer.Height(), 480);
    tick();
    check("turned");
    tick();
    check("turned tick");

    EXPECT_GE(partialTicks, 8) << "ticks over the base painted the whole window";
    EXPECT_EQ(host.missed, 0) << "pixels changed outside the rectangles the host was given";
    EXPECT_GT(host.partialPresents, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DashboardScreens,
                         // The devices' screens, and a 7-inch 800x480 kiosk panel's on its side.
                         ::testing::Values(SizeCase{240, 320, 48}, SizeCase{480, 640, 96}, SizeCase{480, 800, 96}),
                         [](const ::testing::TestParamInfo<SizeCase>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

} // namespace
