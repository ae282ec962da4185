// The cost of one driver-mode refresh, and of the
// query alone, against the gpsd backend (its connection thread running, gpsd
// absent, so the record carries no fields) and against a record full of data.
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"
#include "platform/gpsdriver/GpsdBackend.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void UseDriverHandset()
{
    DeviceProfile profile;
    profile.identitySource = IdentitySource::None;
    profile.gpsdPort = 1; // nothing listens: the backend keeps retrying in the background
    profile.deviceRoot = "/nonexistent-kelvane-bench-root";
    SetActiveDevice(profile);
}

void BM_GpsdQuery(benchmark::State& state)
{
    UseDriverHandset();
    GpsdDriverBackend backend;
    GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
    GPS_POSITION position{};
    for (auto _ : state) {
        position.dwVersion = GPS_VERSION_1;
        position.dwSize = sizeof position;
        benchmark::DoNotOptimize(backend.GetPosition(handle, &position, DRIVER_MAXIMUM_AGE_MS, 0));
    }
    backend.CloseDevice(handle);
}
BENCHMARK(BM_GpsdQuery);

// A driver that reports 12 satellites and a full fix on every query.
class FullRecordDriver final : public IGpsDriverBackend {
public:
    GpsDeviceHandle OpenDevice(void*, void*, const wchar_t*, std::uint32_t) override { return this; }
    std::uint32_t GetPosition(GpsDeviceHandle, GPS_POSITION* p, std::uint32_t, std::uint32_t) override
    {
        p->dwValidFields = 0x3FFFF;
        p->dblLatitude = 48.1173;
        p->dblLongitude = 11.5167;
        p->flSpeed = 10.0f;
        p->dwSatelliteCount = 8;
        p->dwSatellitesInView = 12;
        for (std::uint32_t i = 0; i < 12; ++i) {
            p->rgdwSatellitesInViewPRNs[i] = i + 1;
            p->rgdwSatellitesUsedPRNs[i] = i + 5;
        }
        return 0;
    }
    std::uint32_t CloseDevice(GpsDeviceHandle) override { return 0; }
};

void BM_DriverRefresh(benchmark::State& state)
{
    UseDriverHandset();
    ScopedGpsDriverBackend installed(std::make_shared<FullRecordDriver>());
    CGpsReceiver receiver;
    receiver.Open();
    for (auto _ : state)
        benchmark::DoNotOptimize(receiver.Refresh());
    if (receiver.m_nInView != 12)
        state.SkipWithError("the refresh did not fill the table");
    receiver.Close();
}
BENCHMARK(BM_DriverRefresh);

} // namespace

BENCHMARK_MAIN();
