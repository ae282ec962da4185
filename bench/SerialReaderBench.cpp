// The serial path end to end: bytes written into a pseudo-terminal, read one
// at a time by the reader thread (with its yield after each byte), handled
// line by line. Reports how many bytes a second the real thread keeps up with
// (a GPS chip at 4800 baud sends under 500).
#include "nmea/CNmeaReader.h"
#include "platform/device/ActiveDevice.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <pty.h>
#include <unistd.h>

namespace {

const char* const EPOCH[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71",
    "$GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,05,10,100,40*7B",
    "$GPGSV,3,3,11,12,08,225,37,24,05,290,,29,02,010,30*4C",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPVTG,084.4,T,081.3,M,022.4,N,041.5,K*48",
};

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
        if (written < 0 && errno != EINTR)
            return false;
        if (written > 0)
            at += static_cast<std::size_t>(written);
    }
    return true;
}

void BM_SerialReaderEpoch(benchmark::State& state)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    DeviceProfile profile;
    profile.portMap["COM4:"] = name;
    profile.deviceRoot = "/nonexistent-kelvane-bench-root"; // no log file is written
    SetActiveDevice(profile);

    std::string epoch;
    for (const char* sentence : EPOCH)
        epoch += std::string(sentence) + "\r\n";
    {
        CNmeaReader reader;
        if (!reader.Open(L"COM4:")) {
            state.SkipWithError("the reader did not open the pseudo-terminal");
        } else {
            int round = 0;
            for (auto _ : state) {
                // The epoch ends with a GSA of its own number: once it is stored,
                // every line before it has been handled.
                std::string marker = "$GPGSA,BENCH," + std::to_string(++round);
                if (!WriteAll(master, epoch + marker + "\r\n")) {
                    state.SkipWithError("write to the pseudo-terminal failed");
                    break;
                }
                std::wstring expected = L"\n" + std::wstring(marker.begin(), marker.end()) + L"\r";
                for (;;) {
                    reader.m_lock.Lock();
                    bool done = reader.m_strGsaSentence == expected;
                    reader.m_lock.Unlock();
                    if (done)
                        break;
                    std::this_thread::yield();
                }
            }
            state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(epoch.size() + 20));
        }
    }
    close(master);
    close(slave);
}
BENCHMARK(BM_SerialReaderEpoch)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
