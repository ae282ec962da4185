// The serial path end to end: bytes written into a pseudo-terminal, read in
// blocks and handed out one at a time to the reader thread (which yields
// whenever its block is used up), handled line by line. Reports how many bytes a second the real thread keeps up with
// (a GPS chip at 4800 baud sends under 500), and the reader thread's CPU time
// per byte against the floor of any reader of a pseudo-terminal.
#include "bench/CaptureStream.h"
#include "bench/ReceiverEpoch.h"
#include "nmea/CNmeaReader.h"
#include "platform/device/ActiveDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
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

std::int64_t CpuNanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The least any reader of a pseudo-terminal pays: one poll (on the port and a
// wake-up descriptor, as the serial device waits) and one read of up to 256
// bytes of whatever is waiting, until `total` bytes have arrived. Returns the
// reading thread's CPU time.
std::int64_t FloorReaderCpu(int master, int slave, const std::string& bytes)
{
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::int64_t cpu = 0;
    std::thread reader([&] {
        std::int64_t start = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
        unsigned char block[256];
        std::size_t got = 0;
        while (got < bytes.size()) {
            pollfd fds[2] = {{slave, POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            ssize_t n = read(slave, block, sizeof block);
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
        cpu = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID) - start;
    });
    WriteAll(master, bytes);
    reader.join();
    close(wake);
    return cpu;
}

// The reader thread's CPU time for the bytes (the process's time less this
// thread's, which only writes and waits).
std::int64_t NmeaReaderCpu(int master, CNmeaReader& reader, const std::string& bytes, std::uint64_t lines)
{
    std::int64_t processStart = CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    std::int64_t selfStart = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
    std::uint64_t target = reader.m_nLinesEnded.load() + lines;
    WriteAll(master, bytes);
    while (reader.m_nLinesEnded.load() < target && reader.IsReading())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::int64_t self = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID) - selfStart;
    return CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart - self;
}

// Every capture through the real reader thread, and through the floor reader
// in the same iteration; the ratio is the reader's CPU per byte over the floor's.
void BM_SerialReaderCpuPerByte(benchmark::State& state)
{
    std::string stream;
    try {
        stream = AllCapturesAsSerialStream();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto lines = static_cast<std::uint64_t>(std::count(stream.begin(), stream.end(), '\r'));
    int master = -1;
    int slave = -1;
    char name[256] = {};
    int floorMaster = -1;
    int floorSlave = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0 ||
        openpty(&floorMaster, &floorSlave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    termios raw{};
    tcgetattr(floorSlave, &raw);
    cfmakeraw(&raw);
    tcsetattr(floorSlave, TCSANOW, &raw);
    fcntl(floorSlave, F_SETFL, fcntl(floorSlave, F_GETFL) | O_NONBLOCK);

    DeviceProfile profile;
    profile.portMap["COM4:"] = name;
    profile.deviceRoot = "/nonexistent-kelvane-bench-root"; // no log file is written
    SetActiveDevice(profile);
    std::int64_t floorCpu = 0;
    std::int64_t readerCpu = 0;
    {
        CNmeaReader reader;
        if (!reader.Open(L"COM4:")) {
            state.SkipWithError("the reader did not open the pseudo-terminal");
        } else {
            for (auto _ : state) {
                floorCpu += FloorReaderCpu(floorMaster, floorSlave, stream);
                readerCpu += NmeaReaderCpu(master, reader, stream, lines);
            }
            if (!reader.IsReading())
                state.SkipWithError("the reader thread ended");
        }
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
    if (bytes > 0) {
        state.counters["floor_ns_per_byte"] = static_cast<double>(floorCpu) / bytes;
        state.counters["reader_ns_per_byte"] = static_cast<double>(readerCpu) / bytes;
        state.counters["reader_over_floor"] = floorCpu > 0 ? static_cast<double>(readerCpu) / floorCpu : 0.0;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
    close(master);
    close(slave);
    close(floorMaster);
    close(floorSlave);
}
BENCHMARK(BM_SerialReaderCpuPerByte)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
