// The dialog's own drawing: the frame's control placement, the Home check box, and the
// painted window matching the screens as the reference images compose them.
#include "ScreenComposer.h"
#include "platform/gdi/BitmapCompare.h"
#include "platform/window/CWinApp.h"
#include "res/LoadResourceBitmap.h"
#include "tests/app/DashboardTestSupport.h"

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

    CTestEnvironment env;
    CWinApp app{L"kelvane"};
    std::optional<CTestDashboard> dlg;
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
        CompareBitmaps(ComposeScreen(c.width, c.height, Screen::Satellite, {}, {}, true), dlg->Surface());
    EXPECT_TRUE(satellite.Matches()) << "satellite view: " << satellite.Describe();

    dlg->OnDetailView();
    Wait(env, *dlg, std::chrono::milliseconds(1000));
    const BitmapDifference detail =
        CompareBitmaps(ComposeScreen(c.width, c.height, Screen::Detail, dlg->m_readings, {}, true), dlg->Surface());
    EXPECT_TRUE(detail.Matches()) << "detail view: " << detail.Describe();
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

INSTANTIATE_TEST_SUITE_P(Sizes, DashboardScreens,
                         ::testing::Values(SizeCase{240, 320, 48}, SizeCase{480, 640, 96}),
                         [](const ::testing::TestParamInfo<SizeCase>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

} // namespace
