// What one frame of the remote view costs: drawing a screen off-screen, and encoding it as
// PNG, at the default profile's 480x640.
#include "platform/gdi/PngFile.h"
#include "tests/support/DashboardTestSupport.h"
#include "tests/support/SampleFix.h"
#include "ui/DashboardSnapshot.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<SatelliteInfo> Sky()
{
    std::vector<SatelliteInfo> list;
    // Entry i = 4, for example, is {15, 32, 132, 16, 1}. The last value is 0 for i = 0, 3, 6 and
    // 9, and 1 for the other seven.
    for (int i = 0; i < 11; ++i)
        list.push_back({3 + 3 * i, 8 * i, 33 * i, 4 * i, i % 3 != 0 ? 1 : 0});
    return list;
}

void BM_ComposeScreen(benchmark::State& state)
{
    TestEnvironment env;
    const DashboardScreen screen = state.range(0) == 0 ? DashboardScreen::Satellite : DashboardScreen::Detail;
    CBitmap frame;
    DashboardReadings readings = SampleFixReadings();
    for (auto _ : state) {
        // Changes the readings before each frame, so no two successive frames are composed from
        // the same values.
        readings.heading += 1;
        // Sky() builds its list anew on each pass, so that small cost is part of the time here and
        // in the kept-composer variant.
        ComposeDashboardScreen(screen, 480, 640, readings, Sky(), DisplayUnits::Metric, frame);
    }
}
BENCHMARK(BM_ComposeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The remote view's way: one composer per screen, each frame drawn over the one before.
void BM_ComposeScreenKept(benchmark::State& state)
{
    TestEnvironment env;
    const DashboardScreen screen = state.range(0) == 0 ? DashboardScreen::Satellite : DashboardScreen::Detail;
    // Lives outside the loop together with the frame, so whatever it keeps carries over from one
    // pass to the next; the first pass alone starts with a new composer.
    ScreenComposer composer;
    CBitmap frame;
    DashboardReadings readings = SampleFixReadings();
    for (auto _ : state) {
        readings.heading += 1;
        composer.Compose(screen, 480, 640, readings, Sky(), DisplayUnits::Metric, frame);
    }
}
BENCHMARK(BM_ComposeScreenKept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state)
{
    TestEnvironment env;
    const DashboardScreen screen = state.range(0) == 0 ? DashboardScreen::Satellite : DashboardScreen::Detail;
    CBitmap frame;
    // Composed once before the loop, so only the encoding is timed, with the same picture on each
    // pass.
    ComposeDashboardScreen(screen, 480, 640, SampleFixReadings(), Sky(), DisplayUnits::Metric, frame);
    std::string png;
    for (auto _ : state)
        EncodePng(frame, &png);
    // Read after the loop, this is the string's length as the last call left it, a size to set
    // beside the time.
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
