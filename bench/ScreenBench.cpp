// Time per frame of each screen renderer at both screen sizes, and of the whole tick
// (refresh from an in-process driver, the display copy, the renderer and the paint).
#include "core/Notice.h"
#include "platform/gpsdriver/GpsPosition.h"
#include "platform/window/CWinApp.h"
#include "tests/support/DashboardTestSupport.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenLayouts.h"
#include "ui/ScreenRenderers.h"

#include "tests/support/SampleFix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct Buffer {
    Buffer(int width, int height) : window{0, 0, width, height}
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(2 * width, 2 * height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
    }
    ScreenRect window;
    CDC dc;
    CBitmap bitmap;
};

std::vector<SatelliteInfo> Sky()
{
    std::vector<SatelliteInfo> list;
    for (int i = 0; i < 11; ++i)
        list.push_back({3 + 3 * i, 8 * i, 33 * i, 4 * i, i % 3 != 0 ? 1 : 0});
    return list;
}

// A multi-constellation receiver's sky: 32 satellites of five systems, half used, in close
// groups, so labels are measured, moved and the panel picks its twelve.
std::vector<SatelliteInfo> BusySky()
{
    const GnssSystem systems[] = {GnssSystem::GPS, GnssSystem::GLONASS, GnssSystem::Galileo, GnssSystem::BeiDou,
                                  GnssSystem::SBAS};
    std::vector<SatelliteInfo> list;
    for (int i = 0; i < 32; ++i)
        list.push_back({100 + i, 10 + (i * 7) % 75, (i / 4) * 45 + (i % 4) * 6, 15 + (i * 11) % 35, i % 2,
                        systems[i % 5], 1 + i});
    return list;
}

bool Large(const benchmark::State& state)
{
    return IsLargeScreenSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_DetailView(benchmark::State& state)
{
    Buffer b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const DashboardReadings readings = SampleFixReadings();
    for (auto _ : state) {
        FillScreenFrame(b.dc, b.window, Large(state));
        RenderDetailView(b.dc, b.window, Large(state), readings, DisplayUnits::Metric, ResourceArtwork());
    }
}

void BM_SatelliteView(benchmark::State& state)
{
    Buffer b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const DashboardReadings readings = SampleFixReadings();
    for (auto _ : state) {
        std::vector<SatelliteInfo> list = Sky();
        FillScreenFrame(b.dc, b.window, Large(state));
        RenderSatelliteView(b.dc, b.window, Large(state), readings, list, ResourceArtwork());
    }
}

void BM_SatelliteViewBusySky(benchmark::State& state)
{
    Buffer b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const DashboardReadings readings = SampleFixReadings();
    const std::vector<SatelliteInfo> list = BusySky();
    for (auto _ : state) {
        FillScreenFrame(b.dc, b.window, Large(state));
        RenderSatelliteView(b.dc, b.window, Large(state), readings, list, ResourceArtwork());
    }
}

void BM_HomeView(benchmark::State& state)
{
    Buffer b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        FillScreenFrame(b.dc, b.window, Large(state));
        RenderHomeView(b.dc, b.window, Large(state), ResourceArtwork());
    }
}

// The fix moves a little at every query, as on the road, so that every tick has a new
// frame to draw (a tick whose frame would not change draws nothing).
void FillPosition(GPS_POSITION& p, std::uint32_t tick)
{
    p.dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_SPEED | GPS_VALID_HEADING |
                      GPS_VALID_ALTITUDE_WRT_SEA_LEVEL | GPS_VALID_SATELLITE_COUNT | GPS_VALID_SATELLITES_USED_PRNS |
                      GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS |
                      GPS_VALID_SATELLITES_IN_VIEW_ELEVATION | GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH |
                      GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
    p.FixQuality = GPS_FIX_QUALITY_GPS;
    p.dblLatitude = 48.1173;
    p.dblLongitude = 11.5166;
    p.dblLatitude += tick % 100 * 1e-5;
    p.flSpeed = 22.3f + static_cast<float>(tick % 7);
    p.flHeading = 84.4f + static_cast<float>(tick % 11);
    p.flAltitudeWRTSeaLevel = 545.4f + static_cast<float>(tick % 5);
    p.dwSatellitesInView = 11;
    p.dwSatelliteCount = 8;
    for (std::uint32_t i = 0; i < 11; ++i) {
        p.rgdwSatellitesInViewPRNs[i] = 3 + 3 * i;
        p.rgdwSatellitesInViewElevation[i] = 8 * i;
        p.rgdwSatellitesInViewAzimuth[i] = 33 * i + tick % 3;
        p.rgdwSatellitesInViewSignalToNoiseRatio[i] = 4 * i;
        if (i < 8)
            p.rgdwSatellitesUsedPRNs[i] = 3 + 3 * i;
    }
}

// One timer tick of a running dashboard on the Satellite view (range 2 = 0) or the Detail
// View (1), through the window model: refresh, copy, render, paint.
void BM_WholeTick(benchmark::State& state)
{
    // Each run makes a receiver that says its state once: not the benchmark's output.
    SetNoticesQuiet(true);
    TestEnvironment env(ProfileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    std::uint32_t queries = 0;
    env.driver->fill = [&queries](GPS_POSITION& p) { FillPosition(p, queries++); };
    CWinApp app{L"kelvane"};
    app.SetRegistryKey(L"Kelvane");
    std::optional<TestDashboard> dlg;
    dlg.emplace();
    if (!dlg->Create()) {
        state.SkipWithError("the dashboard could not be created");
        return;
    }
    dlg->PumpMessages();
    if (state.range(2) == 1) {
        dlg->OnDetailView();
        dlg->PumpMessages();
    }
    for (auto _ : state) {
        env.clock.Advance(std::chrono::milliseconds(1000));
        dlg->PumpMessages();
    }
    // One paint per tick: every tick drew.
    state.counters["paints"] = dlg->PaintCount();
    dlg.reset();
}

// The floor a tick is measured against: the window-sized block of a buffer twice the window
// each way copied out row by row with memcpy, as the paint's copy must at least cost.
void BM_FrameCopyFloor(benchmark::State& state)
{
    const auto width = static_cast<std::size_t>(state.range(0));
    const auto height = static_cast<std::size_t>(state.range(1));
    std::vector<std::uint32_t> buffer(4 * width * height, 0x636363u);
    std::vector<std::uint32_t> frame(width * height);
    for (auto _ : state) {
        for (std::size_t y = 0; y < height; ++y)
            std::memcpy(frame.data() + y * width, buffer.data() + y * 2 * width, width * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FrameCopyFloor)->Args({240, 320})->Args({480, 640})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetailView)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SatelliteView)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SatelliteViewBusySky)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeView)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeTick)
    ->Args({240, 320, 0})
    ->Args({240, 320, 1})
    ->Args({480, 640, 0})
    ->Args({480, 640, 1})
    ->ArgNames({"w", "h", "detail"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
