// Time per present of the frame presenter both window hosts draw through, for a tick
// that changes one small block (the clock, say) of a 480 x 640 screen: pixel for pixel,
// enlarged twice, reduced, and turned, told what changed and told nothing; and painted
// in lent memory (the host's picture pixel for pixel, the presenter's frame scaled) in
// place of a surface of the dialog's own.
#include "platform/display/FramePresenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int SCREEN_W = 480;
constexpr int SCREEN_H = 640;

void Present(benchmark::State& state)
{
    const int rotation = static_cast<int>(state.range(0));
    const double scale = static_cast<double>(state.range(1)) / 100.0;
    const bool listed = state.range(2) != 0;
    const bool lent = state.range(3) != 0;
    const ShownSize shown = RotatedSize(SCREEN_W, SCREEN_H, rotation);
    const int w = static_cast<int>(shown.w * scale);
    const int h = static_cast<int>(shown.h * scale);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(SCREEN_W) * SCREEN_H, 0x636363);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h, 0);
    FramePresenter presenter;
    presenter.Configure(SCREEN_W, SCREEN_H, rotation, 0x000000, 0x636363);
    const FrameTarget target{picture.data(), w, h, w};
    std::uint32_t* surface = screen.data();
    LentSurface frame;
    if (lent) {
        frame = presenter.LendFrame(SCREEN_W, SCREEN_H, w, h, nullptr);
        surface = frame.pixels ? frame.pixels : picture.data();
        if (w != SCREEN_W || h != SCREEN_H) {
            if (!frame.pixels) {
                state.SkipWithError("nothing to lend");
                return;
            }
        }
        std::fill_n(surface, screen.size(), 0x636363u);
    }
    presenter.Present({surface, SCREEN_W, SCREEN_H, SCREEN_W}, target);
    const RECT block{200, 20, 280, 44};
    const RECT changed[] = {block};
    std::uint32_t colour = 0;
    for (auto _ : state) {
        colour ^= 0xFFFFFF;
        for (LONG y = block.top; y < block.bottom; ++y)
            for (LONG x = block.left; x < block.right; ++x)
                surface[static_cast<std::size_t>(y) * SCREEN_W + x] = colour;
        SurfaceView view{surface, SCREEN_W, SCREEN_H, SCREEN_W};
        if (listed)
            view.changed = changed;
        benchmark::DoNotOptimize(presenter.Present(view, target));
    }
}

} // namespace

// rotation, scale in percent, told what changed (1) or not (0), painted in lent memory (1)
BENCHMARK(Present)
    ->ArgNames({"rotation", "scale%", "listed", "lent"})
    ->Args({0, 100, 1, 0})
    ->Args({0, 100, 0, 0})
    ->Args({0, 100, 1, 1})
    ->Args({0, 200, 1, 0})
    ->Args({0, 200, 0, 0})
    ->Args({0, 200, 1, 1})
    ->Args({0, 225, 1, 0})
    ->Args({0, 225, 1, 1})
    ->Args({0, 75, 1, 0})
    ->Args({0, 75, 1, 1})
    ->Args({90, 100, 1, 0})
    ->Args({90, 200, 1, 0})
    ->Args({90, 200, 0, 0});

BENCHMARK_MAIN();
