// The serial path end to end: bytes written into a pseudo-terminal, read one
// at a time by the reader thread (with its yield after each byte), handled
// line by line. Reports how many bytes a second the real thread keeps up with
// (a GPS chip at 4800 baud sends under 500).
#include "bench/ReceiverEpoch.h"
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

    const std::string epoch = ReceiverEpochBytes();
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
