// A selected clip: every drawing operation leaves the pixels outside it alone and draws the
// pixels inside exactly as it does unclipped.
#include "platform/gdi/CDC.h"
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 64;
constexpr int H = 48;

// A start that shows every pixel an operation touches, blends included.
void PaintPattern(CDC& dc)
{
    // The largest values are 63 * 4 = 252, 47 * 5 = 235 and 63 * 3 = 189, so no channel wraps. Red
    // and green name the pixel, which makes copies from a wrong place visible.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            dc.SetPixel(x, y, RGB(x * 4, y * 5, (x ^ y) * 3));
}

// Right and bottom are exclusive, so rectangles that meet share no pixel. An empty list puts every
// pixel outside.
bool Inside(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// One drawing step, run twice per clip from equal starting pixels. It has to give the same result
// both times, apart from the clip, or the comparison means nothing.
struct Operation {
    const char* name;
    std::function<void(CDC& dc, CDC& source)> draw;
};

class ClipTest : public ::testing::TestWithParam<std::vector<RECT>> {};

// Draws each operation on one canvas without a clip and on another with it, and keeps a third
// untouched. Inside the clip the first two must agree; outside it the clipped canvas must equal
// the untouched one. The tools are declared outside the loop, so they outlive the canvases that
// select them.
TEST_P(ClipTest, EveryOperationDrawsOnlyInsideTheClipAndThereAsUnclipped)
{
    const std::vector<RECT> clip = GetParam();
    CFont font;
    LOGFONTW lf{};
    lf.lfHeight = 14;
    std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    ASSERT_TRUE(font.CreateFontIndirectW(&lf));
    CPen widePen(PS_SOLID, 5, RGB(10, 200, 30));
    CBrush brush(RGB(200, 20, 90));

    // Several operations run past the canvas edges, so the clip and the bitmap limits act
    // together. A clip limits writes, not reads: in "copy within itself" the clipped pixel (10, 8)
    // takes its colour from (6, 5), which lies outside the single-rectangle clip.
    const Operation operations[] = {
        {"thin line", [](CDC& dc, CDC&) { dc.MoveToEx(-5, 3); dc.LineTo(70, 44); }},
        {"wide line", [&](CDC& dc, CDC&) { dc.SelectObject(&widePen); dc.MoveToEx(2, 40); dc.LineTo(60, 5); }},
        {"polygon", [&](CDC& dc, CDC&) {
             const POINT points[] = {{1, 1}, {62, 10}, {30, 46}, {4, 30}};
             dc.SelectObject(&brush);
             dc.SelectObject(&widePen);
             dc.Polygon(points, 4);
         }},
        {"ellipse", [&](CDC& dc, CDC&) { dc.SelectObject(&brush); dc.Ellipse(3, 2, 61, 45); }},
        {"rectangle", [&](CDC& dc, CDC&) { dc.SelectObject(&brush); dc.Rectangle(-4, 6, 50, 60); }},
        {"brush fill", [&](CDC& dc, CDC&) { dc.FillRect(RECT{0, 0, W, H}, &brush); }},
        {"solid fill", [](CDC& dc, CDC&) { dc.FillSolidRect(5, 5, 55, 40, RGB(1, 2, 3)); }},
        {"copy", [](CDC& dc, CDC& source) { dc.BitBlt(-3, 2, W, H, &source, 0, 0, SRCCOPY); }},
        {"copy within itself", [](CDC& dc, CDC&) { dc.BitBlt(4, 3, W, H, &dc, 0, 0, SRCCOPY); }},
        {"inverting copy", [](CDC& dc, CDC& source) { dc.BitBlt(0, 0, W, H, &source, 3, 1, SRCINVERT); }},
        {"stretch", [](CDC& dc, CDC& source) { dc.StretchBlt(1, 1, 60, 44, &source, 0, 0, 13, 9, SRCCOPY); }},
        {"transparent copy", [](CDC& dc, CDC& source) {
             dc.TransparentBlt(0, 0, W, H, &source, 0, 0, 20, 15, RGB(255, 0, 255));
         }},
        {"opaque text", [&](CDC& dc, CDC&) {
             dc.SelectObject(&font);
             dc.SetBkColor(RGB(0, 0, 120));
             dc.SetTextColor(RGB(250, 250, 0));
             const RECT box{2, 2, 62, 40};
             dc.ExtTextOutW(2, 10, ETO_OPAQUE, &box, L"Clip 42 mph", 11);
         }},
        {"transparent text", [&](CDC& dc, CDC&) {
             dc.SelectObject(&font);
             dc.SetBkMode(TRANSPARENT);
             dc.SetTextColor(RGB(255, 255, 255));
             RECT box{0, 0, W, H};
             dc.DrawTextW(L"Altitude\nSpeed", -1, &box, DT_CENTER);
         }},
        {"pixels", [](CDC& dc, CDC&) {
             for (int i = 0; i < 48; ++i)
                 dc.SetPixel(i, i, RGB(255, 255, 255));
         }},
    };

    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        Canvas source(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                source.dc.SetPixel(x, y, (x + y) % 7 == 0 ? RGB(255, 0, 255) : RGB(255 - x * 3, x * 2, y * 5));
        Canvas unclipped(W, H), clipped(W, H), untouched(W, H);
        for (Canvas* c : {&unclipped, &clipped, &untouched})
            PaintPattern(c->dc);
        operation.draw(unclipped.dc, source.dc);
        // The clip is selected after the pattern is painted, or it would keep the pattern out as
        // well.
        clipped.dc.SelectClipRects(clip);
        operation.draw(clipped.dc, source.dc);

        int wrongInside = 0, changedOutside = 0, drawnInside = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (Inside(clip, x, y)) {
                    wrongInside += clipped.At(x, y) != unclipped.At(x, y);
                    // Counts what the operation changes inside the clip when unclipped. Without
                    // such pixels the other two counts could be zero although the case proves
                    // nothing.
                    drawnInside += unclipped.At(x, y) != untouched.At(x, y);
                } else {
                    changedOutside += clipped.At(x, y) != untouched.At(x, y);
                }
            }
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(changedOutside, 0);
        // An empty list has no inside, so this count stays zero. It also means that nothing may be
        // drawn, as opposed to no clip being set.
        if (!clip.empty()) {
            EXPECT_GT(drawnInside, 0) << "the case shows nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest,
                         ::testing::Values(std::vector<RECT>{{10, 8, 40, 30}},
                                           // Two that meet, and one apart: a step across them all.
                                           std::vector<RECT>{{0, 0, 20, 20}, {20, 5, 50, 25}, {30, 35, 64, 48}},
                                           std::vector<RECT>{}),
                         [](const ::testing::TestParamInfo<std::vector<RECT>>& clipCase) {
                             // Test names must be unique, so a second list with the same number of
                             // rectangles would need another naming rule.
                             return clipCase.param.empty() ? std::string("Nothing")
                                                           : std::to_string(clipCase.param.size()) + "Rects";
                         });

TEST(Clip, SavedWithTheStateAndRemovedAgain)
{
    Canvas canvas(8, 8);
    const RECT one{0, 0, 2, 2};
    // Saved before the clip is selected, so the restore near the end has to take the clip away
    // again.
    const int saved = canvas.dc.SaveDC();
    canvas.dc.SelectClipRects(std::vector<RECT>{one, RECT{5, 5, 5, 9}});
    EXPECT_TRUE(canvas.dc.HasClip());
    EXPECT_EQ(canvas.dc.ClipRects(), std::vector<RECT>{one}) << "an empty rectangle is dropped";
    EXPECT_EQ(canvas.dc.SetPixel(4, 4, RGB(255, 255, 255)), CLR_INVALID);
    {
        // With the clip removed the fill reaches the whole canvas. Once the scope ends, the white
        // fill must stop at the 2 x 2 clip: (1, 1) turns white and (3, 3) keeps the 9s.
        DCStateSaver inner(canvas.dc);
        canvas.dc.RemoveClip();
        canvas.dc.FillSolidRect(0, 0, 8, 8, RGB(9, 9, 9));
    }
    EXPECT_TRUE(canvas.dc.HasClip()) << "the saver put the clip back";
    canvas.dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(3, 3), RGB(9, 9, 9));
    ASSERT_TRUE(canvas.dc.RestoreDC(saved));
    EXPECT_FALSE(canvas.dc.HasClip());
    canvas.dc.FillSolidRect(0, 0, 8, 8, RGB(1, 1, 1));
    EXPECT_EQ(canvas.At(7, 7), RGB(1, 1, 1));
}

} // namespace
