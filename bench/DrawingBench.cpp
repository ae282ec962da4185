// The drawing layer's costs per frame: the copies, fills, shapes and text a screen is made of.
#include "platform/gdi/CDC.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cwchar>
#include <vector>

namespace {

// An off-screen drawing target: a memory DC with its own 32-bit bitmap selected for as long as the
// object lives. Members are destroyed in reverse order, bitmap before dc, so the destructor first
// selects the previous bitmap back; otherwise the bitmap would be destroyed while still selected.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    Surface(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        previous = dc.SelectObject(&bitmap);
    }
    ~Surface() { dc.SelectObject(previous); }
};

void BM_FillScreen(benchmark::State& state)
{
    Surface screen(480, 640);
    for (auto _ : state)
        screen.dc.FillSolidRect(0, 0, 480, 544, RGB(99, 99, 99));
    // Items are pixels, 480 * 544 = 261120 per fill, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 480 * 544);
}
BENCHMARK(BM_FillScreen);

void BM_CopyScreen(benchmark::State& state)
{
    // The source is twice the window each way, so the rows copied are 480 pixels long but lie 960
    // pixels apart.
    Surface window(480, 640), buffer(960, 1280);
    for (auto _ : state)
        window.dc.BitBlt(0, 0, 480, 640, &buffer.dc, 0, 0, SRCCOPY);
    state.SetItemsProcessed(state.iterations() * 480 * 640);
}
BENCHMARK(BM_CopyScreen);

void BM_StretchBackground(benchmark::State& state)
{
    Surface screen(480, 640), background(400, 600);
    // The 400 x 600 source is widened by 1.2 and reduced in height to about 0.91, so one call
    // scales up and down at once.
    for (auto _ : state)
        screen.dc.StretchBlt(0, 0, 480, 544, &background.dc, 0, 0, 400, 600, SRCCOPY);
    state.SetItemsProcessed(state.iterations() * 480 * 544);
}
BENCHMARK(BM_StretchBackground);

// The three copies and the mask of a transparent 320 x 320 dial.
void BM_MaskedDial(benchmark::State& state)
{
    Surface screen(480, 640), dial(320, 320);
    for (auto _ : state) {
        CDC mask;
        mask.CreateCompatibleDC(&screen.dc);
        CBitmap bits;
        bits.CreateBitmap(320, 320, 1, 1, nullptr);
        CBitmap* old = mask.SelectObject(&bits);
        // Copying colour to a 1-bit bitmap sets the pixels that equal the source's background
        // colour and clears the rest. Where the mask is set, the two XORs cancel and the screen
        // stays; where it is clear, the AND blackens the screen and the last XOR leaves the dial's
        // pixel.
        dial.dc.SetBkColor(RGB(99, 99, 99));
        mask.BitBlt(0, 0, 320, 320, &dial.dc, 0, 0, SRCCOPY);
        screen.dc.BitBlt(80, 7, 320, 320, &dial.dc, 0, 0, SRCINVERT);
        screen.dc.BitBlt(80, 7, 320, 320, &mask, 0, 0, SRCAND);
        screen.dc.BitBlt(80, 7, 320, 320, &dial.dc, 0, 0, SRCINVERT);
        mask.SelectObject(old);
    }
}
BENCHMARK(BM_MaskedDial);

// The same dial in the one pass the dashboard's helper makes.
void BM_TransparentDial(benchmark::State& state)
{
    Surface screen(480, 640), dial(320, 320);
    // Paints a disc of radius 150 around (160, 160) on the key colour: (160, 11) is inside, (160,
    // 10) is not.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            dial.dc.SetPixel(x, y, (x - 160) * (x - 160) + (y - 160) * (y - 160) < 150 * 150 ? RGB(30, 30, 30)
                                                                                             : RGB(99, 99, 99));
    for (auto _ : state)
        screen.dc.TransparentBlt(80, 7, 320, 320, &dial.dc, 0, 0, 320, 320, RGB(99, 99, 99));
}
BENCHMARK(BM_TransparentDial);

void BM_DiscPolygon(benchmark::State& state)
{
    Surface screen(480, 640);
    std::vector<POINT> disc;
    // One point per degree, starting at the bottom. Casts truncate, so neighbours can coincide:
    // degree 0 gives (240, 185), degrees 1 and 2 both (240, 184).
    for (int i = 0; i < 360; ++i) {
        const double r = i * M_PI / 180.0;
        disc.push_back({240 + static_cast<int>(std::sin(r) * 18), 167 + static_cast<int>(std::cos(r) * 18)});
    }
    CPen pen(PS_SOLID, 3, RGB(89, 89, 89));
    CBrush brush(RGB(51, 47, 48));
    screen.dc.SelectObject(&pen);
    screen.dc.SelectObject(&brush);
    for (auto _ : state)
        screen.dc.Polygon(disc.data(), 360);
    // The pen and brush are destroyed before the screen, so stock objects must replace them in its
    // DC first.
    screen.dc.SelectStockObject(BLACK_PEN);
    screen.dc.SelectStockObject(WHITE_BRUSH);
}
BENCHMARK(BM_DiscPolygon);

// A plate text with a font created for the frame, as the renderers do.
void BM_PlateText(benchmark::State& state)
{
    Surface screen(480, 640);
    screen.dc.SetBkMode(TRANSPARENT);
    screen.dc.SetTextColor(RGB(247, 148, 30));
    for (auto _ : state) {
        LOGFONTW lf{};
        lf.lfHeight = static_cast<LONG>(state.range(0));
        lf.lfWeight = FW_BOLD;
        lf.lfPitchAndFamily = FF_SWISS;
        std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
        // Made inside the timed loop, so creating and destroying the font is part of the measured
        // cost.
        CFont font;
        font.CreateFontIndirectW(&lf);
        CFont* old = screen.dc.SelectObject(&font);
        RECT rect{4, 336, 181, 364};
        screen.dc.DrawTextW(L"48\u00b0 7' 2.3'' N", -1, &rect, DT_CENTER);
        screen.dc.SelectObject(old);
    }
}
BENCHMARK(BM_PlateText)->Arg(10)->Arg(20);

} // namespace

BENCHMARK_MAIN();
