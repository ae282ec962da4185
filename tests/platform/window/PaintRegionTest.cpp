// The update region: what InvalidateRect adds and ValidateRect takes out, a paint clipped to
// it (the window's handler and the controls on top), and the rectangles Present is given.
#include "platform/device/ActiveDevice.h"
#include "platform/window/CDialog.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/UpdateRegion.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ComparingHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int IDC_LEFT = 10;
constexpr int IDC_RIGHT = 11;

bool Holds(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

void ExpectNoneOverlap(const std::vector<RECT>& rects)
{
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(Overlaps(rects[a], rects[b])) << "rectangles " << a << " and " << b;
}

TEST(UpdateRegion, AddsMergesAndTakesOut)
{
    UpdateRegion region;
    EXPECT_TRUE(region.IsEmpty());
    region.Add(RECT{10, 10, 20, 20}, 100, 80);
    region.Add(RECT{50, 50, 60, 60}, 100, 80);
    EXPECT_EQ(region.Rects(100, 80), (std::vector<RECT>{{10, 10, 20, 20}, {50, 50, 60, 60}}));
    // Overlapping ones merge into their box, which may then take in another.
    region.Add(RECT{15, 15, 55, 55}, 100, 80);
    EXPECT_EQ(region.Rects(100, 80), (std::vector<RECT>{{10, 10, 60, 60}}));
    // Within one held: nothing changes; outside the window: nothing is added.
    region.Add(RECT{12, 12, 14, 14}, 100, 80);
    region.Add(RECT{-30, 0, -1, 10}, 100, 80);
    EXPECT_EQ(region.Rects(100, 80), (std::vector<RECT>{{10, 10, 60, 60}}));
    EXPECT_EQ(region.Bounds(100, 80), (RECT{10, 10, 60, 60}));
    // Taking out the middle leaves the four sides.
    region.Subtract(RECT{20, 20, 50, 50}, 100, 80);
    const std::vector<RECT> ring = region.Rects(100, 80);
    EXPECT_EQ(ring.size(), 4u);
    ExpectNoneOverlap(ring);
    EXPECT_FALSE(Holds(ring, 30, 30));
    EXPECT_TRUE(Holds(ring, 10, 10) && Holds(ring, 59, 59) && Holds(ring, 10, 59) && Holds(ring, 59, 10));
    // Covering the window makes it whole; whole takes the client area as its rectangle.
    region.Add(RECT{-5, -5, 105, 85}, 100, 80);
    EXPECT_TRUE(region.IsWhole());
    EXPECT_EQ(region.Rects(100, 80), (std::vector<RECT>{{0, 0, 100, 80}}));
    region.Subtract(RECT{0, 0, 100, 40}, 100, 80);
    EXPECT_EQ(region.Rects(100, 80), (std::vector<RECT>{{0, 40, 100, 80}}));
    region.Subtract(RECT{0, 0, 100, 80}, 100, 80);
    EXPECT_TRUE(region.IsEmpty());
}

// Random adds and takes against a pixel mask: the region holds every pixel added and not
// taken out since, stays short and never overlaps itself.
TEST(UpdateRegion, HoldsEveryPixelStillInvalidWhateverTheSequence)
{
    constexpr int W = 60, H = 40;
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        UpdateRegion region;
        std::vector<bool> invalid(W * H, false);
        for (int step = 0; step < 40; ++step) {
            const int x = static_cast<int>(random() % W) - 5, y = static_cast<int>(random() % H) - 5;
            const RECT r{x, y, x + 1 + static_cast<int>(random() % 15), y + 1 + static_cast<int>(random() % 10)};
            const bool take = random() % 4 == 0;
            if (take)
                region.Subtract(r, W, H);
            else
                region.Add(r, W, H);
            for (int py = std::max(0, static_cast<int>(r.top)); py < std::min(H, static_cast<int>(r.bottom)); ++py)
                for (int px = std::max(0, static_cast<int>(r.left)); px < std::min(W, static_cast<int>(r.right)); ++px)
                    invalid[py * W + px] = !take;
            const std::vector<RECT> rects = region.Rects(W, H);
            ASSERT_LE(rects.size(), UpdateRegion::MAX_RECTS);
            ExpectNoneOverlap(rects);
            for (int py = 0; py < H; ++py)
                for (int px = 0; px < W; ++px)
                    if (invalid[py * W + px]) {
                        ASSERT_TRUE(Holds(rects, px, py)) << "run " << run << " step " << step << " at " << px << ","
                                                          << py;
                    }
        }
    }
}

class PaintingButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        ++draws;
        item->hDC->FillSolidRect(item->rcItem, colour);
    }
    COLORREF colour = RGB(255, 0, 0);
    int draws = 0;
};

// A window whose paint fills all of it with the colour of the moment, ignoring rcPaint, so
// only the clip keeps it to the update region.
class FillingDialog : public CDialog {
public:
    FillingDialog()
        : CDialog(DialogTemplate{L"fill", 200, 200,
                                 {{IDC_LEFT, BS_OWNERDRAW, L"L", 10, 10, 40, 20},
                                  {IDC_RIGHT, BS_OWNERDRAW, L"R", 100, 10, 40, 20}}})
    {
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_LEFT, left);
        DDX_Control(pDX, IDC_RIGHT, right);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            paint = dc.m_ps.rcPaint;
            rects = dc.UpdateRects();
            dc.FillSolidRect(0, 0, 2000, 2000, colour);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    PaintingButton left;
    PaintingButton right;
    COLORREF colour = RGB(0, 0, 255);
    RECT paint{};
    std::vector<RECT> rects;
};

class PaintRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetActiveDevice(DeviceProfile{});
        ResetEmulatedShell();
        SetWindowClock(&clock);
        SetWindowHost(&host);
        ASSERT_TRUE(dialog.Create());
        dialog.PumpMessages();
        width = dialog.Surface().Width();
        height = dialog.Surface().Height();
        before = Pixels();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        SetWindowHost(nullptr);
        SetWindowClock(nullptr);
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(dialog.Surface().GetPixel(x, y));
        return pixels;
    }
    RECT RectOf(const CWnd& control) const
    {
        RECT r{};
        control.GetWindowRect(&r);
        return r; // the dialog is at the origin
    }

    ManualWindowClock clock;
    ComparingHost host;
    FillingDialog dialog;
    int width = 0;
    int height = 0;
    std::vector<COLORREF> before;
};

TEST_F(PaintRegionTest, APaintDrawsOnlyInsideTheUpdateRegionAndTheControlsItMeets)
{
    ASSERT_EQ(host.presents, 1);
    EXPECT_TRUE(host.lastChanged.empty()) << "the first surface goes whole";
    EXPECT_EQ(dialog.paint, (RECT{0, 0, width, height}));

    // Two rectangles, one reaching into the left button; the right one is out of reach.
    const RECT left = RectOf(dialog.left);
    const std::vector<RECT> invalid{{5, 150, 60, 200}, {left.left + 10, left.top + 5, left.left + 30, left.bottom + 40}};
    dialog.colour = RGB(0, 255, 0);
    dialog.left.colour = RGB(255, 255, 0);
    const int rightDraws = dialog.right.draws;
    for (const RECT& r : invalid)
        dialog.InvalidateRect(&r, FALSE);
    RECT update{};
    EXPECT_TRUE(dialog.GetUpdateRect(&update));
    EXPECT_EQ(update, (RECT{5, left.top + 5, left.left + 30, 200}));
    dialog.PumpMessages();

    EXPECT_EQ(dialog.paint, update) << "rcPaint is the region's box";
    EXPECT_EQ(dialog.rects.size(), 2u);
    EXPECT_EQ(dialog.right.draws, rightDraws) << "a control the paint does not reach is not drawn";
    const std::vector<COLORREF> after = Pixels();
    long outside = 0, wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF p = after[y * width + x];
            if (!Holds(invalid, x, y)) {
                outside += p != before[y * width + x];
                continue;
            }
            const bool onButton = x >= left.left && x < left.right && y >= left.top && y < left.bottom;
            wrong += p != (onButton ? RGB(255, 255, 0) : RGB(0, 255, 0));
        }
    EXPECT_EQ(outside, 0) << "pixels outside the update region changed";
    EXPECT_EQ(wrong, 0) << "the region was not painted, or the button not on top";
    EXPECT_EQ(host.presents, 2);
    EXPECT_EQ(host.missed, 0);
    EXPECT_FALSE(host.lastChanged.empty());
    EXPECT_FALSE(dialog.GetUpdateRect(nullptr)) << "the paint validated its region";
}

TEST_F(PaintRegionTest, ValidatedAreasAreNotPaintedAndNothingLeftMeansNoPaint)
{
    const RECT r{20, 20, 120, 60};
    dialog.InvalidateRect(&r, FALSE);
    const RECT right{70, 20, 120, 60};
    dialog.ValidateRect(&right);
    RECT update{};
    EXPECT_TRUE(dialog.GetUpdateRect(&update));
    EXPECT_EQ(update, (RECT{20, 20, 70, 60}));
    dialog.colour = RGB(9, 9, 9);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.Surface().GetPixel(30, 30), RGB(9, 9, 9));
    EXPECT_EQ(dialog.Surface().GetPixel(90, 30), before[30 * width + 90]);

    const int paints = dialog.PaintCount();
    dialog.InvalidateRect(&r, FALSE);
    dialog.ValidateRect(nullptr);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.PaintCount(), paints);
    EXPECT_EQ(host.missed, 0);
}

// A control's changes invalidate its own rectangle; the whole window's invalidation and a
// new size give the host no rectangles.
TEST_F(PaintRegionTest, ControlsInvalidateTheirRectanglesAndTheHostIsToldWhatChanged)
{
    const RECT left = RectOf(dialog.left), right = RectOf(dialog.right);
    dialog.left.colour = RGB(1, 2, 3);
    dialog.right.colour = RGB(4, 5, 6);
    dialog.left.EnableWindow(FALSE);
    dialog.right.SetFocus();
    dialog.PumpMessages();
    ASSERT_FALSE(dialog.LastPaintRects().empty());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Holds(dialog.LastPaintRects(), x, y)) {
                ASSERT_TRUE(Holds({left, right}, x, y)) << "painted beyond the two buttons at " << x << "," << y;
            }
    EXPECT_EQ(dialog.Surface().GetPixel(left.left, left.top), RGB(1, 2, 3));
    EXPECT_EQ(dialog.Surface().GetPixel(right.left, right.top), RGB(4, 5, 6));
    EXPECT_EQ(host.missed, 0);

    // A button moved: where it was shows the window again, where it is shows the button.
    dialog.colour = RGB(7, 7, 7);
    dialog.left.MoveWindow(left.left, left.top + 100, left.right - left.left, left.bottom - left.top);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.Surface().GetPixel(left.left, left.top), RGB(7, 7, 7));
    EXPECT_EQ(dialog.Surface().GetPixel(left.left, left.top + 100), RGB(1, 2, 3));
    EXPECT_EQ(host.missed, 0);
    // Moved to where it already is: nothing to paint.
    const int paints = dialog.PaintCount();
    dialog.left.MoveWindow(left.left, left.top + 100, left.right - left.left, left.bottom - left.top);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.PaintCount(), paints);

    dialog.Invalidate(FALSE);
    dialog.PumpMessages();
    EXPECT_TRUE(host.lastChanged.empty());
    EXPECT_TRUE(dialog.LastPaintRects().empty());

    dialog.MoveWindow(0, 0, width / 2, height, FALSE);
    const RECT small{0, 0, 10, 10};
    dialog.InvalidateRect(&small, FALSE);
    dialog.PumpMessages();
    EXPECT_TRUE(host.lastChanged.empty()) << "a new surface goes whole";
    EXPECT_EQ(dialog.Surface().Width(), width / 2);
    EXPECT_EQ(dialog.Surface().GetPixel(width / 2 - 1, height - 1), RGB(7, 7, 7)) << "painted whole";
}

// A new host has seen nothing: it is given the whole surface.
TEST_F(PaintRegionTest, AHostInstalledLaterTakesTheWholeSurface)
{
    ComparingHost other;
    SetWindowHost(&other);
    const RECT r{0, 0, 10, 10};
    dialog.InvalidateRect(&r, FALSE);
    dialog.PumpMessages();
    EXPECT_EQ(other.presents, 1);
    EXPECT_TRUE(other.lastChanged.empty());
    dialog.InvalidateRect(&r, FALSE);
    dialog.PumpMessages();
    EXPECT_EQ(other.lastChanged, std::vector<RECT>{r});
}

// A host that lends its picture while it shows the screen as it is: the surface is then
// that picture, painted in with no copy; when it stops, the dialog paints a surface of
// its own, whole, and lets go of the lent one.
class LendingHost final : public IWindowHost {
public:
    bool WaitEvent(HostEvent*, std::optional<std::chrono::milliseconds>) override { return false; }
    void SetBusyCursor(bool) override {}
    void Present(const SurfaceView& view) override
    {
        ++presents;
        presentedLent = picture && view.pixels == picture->data();
        lastChanged.assign(view.changed.begin(), view.changed.end());
    }
    LentSurface LendSurface(int width, int height, const std::uint32_t*) override
    {
        ++asked;
        if (!lending)
            return {};
        if (!picture || picture->size() != static_cast<std::size_t>(width) * height)
            picture = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(width) * height, 0x123456);
        return {picture->data(), picture};
    }
    bool lending = true;
    std::shared_ptr<std::vector<std::uint32_t>> picture;
    int asked = 0;
    int presents = 0;
    bool presentedLent = false;
    std::vector<RECT> lastChanged;
};

TEST(PaintLentSurface, TheSurfaceIsTheHostsPictureWhileLentAndItsOwnOtherwise)
{
    SetActiveDevice(DeviceProfile{});
    ResetEmulatedShell();
    ManualWindowClock clock;
    SetWindowClock(&clock);
    LendingHost host;
    SetWindowHost(&host);
    FillingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.PumpMessages();
    ASSERT_TRUE(host.picture);
    const int width = dialog.Surface().Width();
    const int height = dialog.Surface().Height();
    EXPECT_EQ(dialog.Surface().Bits(), host.picture->data());
    EXPECT_TRUE(host.presentedLent);
    EXPECT_TRUE(host.lastChanged.empty()) << "a new surface goes whole";
    EXPECT_EQ((*host.picture)[0], PixelFromColor(RGB(0, 0, 255))) << "painted in the host's picture";

    // Later paints go there too, told what they changed.
    const int asked = host.asked;
    dialog.colour = RGB(0, 255, 0);
    const RECT r{20, 150, 60, 170};
    dialog.InvalidateRect(&r, FALSE);
    dialog.PumpMessages();
    EXPECT_GT(host.asked, asked) << "asked again before the paint";
    EXPECT_TRUE(host.presentedLent);
    EXPECT_EQ(host.lastChanged, std::vector<RECT>{r});
    EXPECT_EQ((*host.picture)[static_cast<std::size_t>(155) * width + 30], PixelFromColor(RGB(0, 255, 0)));
    EXPECT_EQ((*host.picture)[static_cast<std::size_t>(140) * width + 30], PixelFromColor(RGB(0, 0, 255)));

    // The host stops lending (its window scaled, say): a surface of the dialog's own,
    // painted whole, given whole, and the lent picture let go.
    host.lending = false;
    std::weak_ptr<void> lent = host.picture;
    host.picture.reset();
    dialog.colour = RGB(9, 9, 9);
    const RECT small{0, 0, 4, 4};
    dialog.InvalidateRect(&small, FALSE);
    dialog.PumpMessages();
    EXPECT_TRUE(lent.expired());
    EXPECT_FALSE(host.presentedLent);
    EXPECT_TRUE(host.lastChanged.empty());
    EXPECT_EQ(dialog.Surface().Width(), width);
    EXPECT_EQ(dialog.Surface().Height(), height);
    EXPECT_EQ(dialog.Surface().GetPixel(width - 1, height - 1), RGB(9, 9, 9)) << "painted whole";
    const std::uint32_t* own = dialog.Surface().Bits();
    dialog.InvalidateRect(&small, FALSE);
    dialog.PumpMessages();
    EXPECT_EQ(dialog.Surface().Bits(), own) << "its own surface stays while nothing is lent";
    EXPECT_EQ(host.lastChanged, std::vector<RECT>{small});

    // Lent again: back in the host's picture, whole.
    host.lending = true;
    dialog.colour = RGB(5, 6, 7);
    dialog.InvalidateRect(&small, FALSE);
    dialog.PumpMessages();
    ASSERT_TRUE(host.picture);
    EXPECT_EQ(dialog.Surface().Bits(), host.picture->data());
    EXPECT_TRUE(host.lastChanged.empty());
    EXPECT_EQ((*host.picture).back(), PixelFromColor(RGB(5, 6, 7)));

    // Another host lends nothing: the dialog's own again.
    ComparingHost other;
    SetWindowHost(&other);
    dialog.InvalidateRect(&small, FALSE);
    dialog.PumpMessages();
    EXPECT_NE(dialog.Surface().Bits(), host.picture->data());
    EXPECT_EQ(other.presents, 1);
    EXPECT_TRUE(other.lastChanged.empty());

    dialog.DestroyWindow();
    SetWindowHost(nullptr);
    SetWindowClock(nullptr);
}

} // namespace
