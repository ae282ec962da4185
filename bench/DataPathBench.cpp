// Line handling throughput of the NMEA reader and the cost of one serial-mode
// refresh, on the sentence mix a GPS chip sends every second.
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One second of a typical receiver: fix, active satellites, a three-message
// satellites-in-view group, recommended minimum and course over ground.
const char* const EPOCH[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71",
    "$GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,05,10,100,40*7B",
    "$GPGSV,3,3,11,12,08,225,37,24,05,290,,29,02,010,30*4C",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPVTG,084.4,T,081.3,M,022.4,N,041.5,K*48",
};
constexpr int LINES_PER_EPOCH = sizeof EPOCH / sizeof EPOCH[0];

std::string EpochBytes()
{
    std::string bytes;
    for (const char* sentence : EPOCH)
        bytes += std::string(sentence) + "\r\n";
    return bytes;
}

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
    const std::string bytes = EpochBytes();
    for (auto _ : state) {
        for (char c : bytes)
            reader.HandleByte(static_cast<std::uint8_t>(c));
    }
    reader.ReleaseGroupLock();
    state.SetItemsProcessed(state.iterations() * LINES_PER_EPOCH);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LineHandling);

void BM_SerialRefresh(benchmark::State& state)
{
    UseSerialHandset();
    CGpsReceiver receiver;
    receiver.m_reader.ResetReaderState();
    for (char c : EpochBytes())
        receiver.m_reader.HandleByte(static_cast<std::uint8_t>(c));
    for (auto _ : state)
        benchmark::DoNotOptimize(receiver.Refresh());
    if (receiver.m_nInView != 10)
        state.SkipWithError("the refresh did not build the satellite table");
}
BENCHMARK(BM_SerialRefresh);

} // namespace

BENCHMARK_MAIN();
