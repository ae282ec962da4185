// Line handling throughput of the NMEA reader and the cost of one serial-mode
// refresh, on the sentence mix a GPS chip sends every second.
#include "bench/ReceiverEpoch.h"
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void UseSerialHandset()
{
    DeviceProfile profile;
    profile.identitySource = IdentitySource::Profile;
    profile.identity.serialNumber = "351695012345678";
    profile.deviceRoot = "/nonexistent-kelvane-bench-root"; // no log file is written
    SetActiveDevice(profile);
}

void BM_LineHandling(benchmark::State& state)
{
    UseSerialHandset();
    CNmeaReader reader;
    reader.ResetReaderState();
    const std::string bytes = ReceiverEpochBytes();
    for (auto _ : state) {
        for (char c : bytes)
            reader.HandleByte(static_cast<std::uint8_t>(c));
    }
    reader.ReleaseGroupLock();
    state.SetItemsProcessed(state.iterations() * RECEIVER_EPOCH_LINES);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LineHandling);

void BM_SerialRefresh(benchmark::State& state)
{
    UseSerialHandset();
    CGpsReceiver receiver;
    receiver.m_reader.ResetReaderState();
    for (char c : ReceiverEpochBytes())
        receiver.m_reader.HandleByte(static_cast<std::uint8_t>(c));
    for (auto _ : state)
        benchmark::DoNotOptimize(receiver.Refresh());
    if (receiver.m_nInView != 10)
        state.SkipWithError("the refresh did not build the satellite table");
}
BENCHMARK(BM_SerialRefresh);

} // namespace

BENCHMARK_MAIN();
