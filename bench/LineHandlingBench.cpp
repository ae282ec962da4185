// The NMEA reader's line handling over every real capture: time and heap
// allocations per line. Each iteration hands the reader one line, byte by
// byte (HandleByte) or whole as the reader thread hands on a block
// (HandleBytes), cycling through the captures, so the time column is per line.
#include "bench/CaptureStream.h"
#include "nmea/CNmeaReader.h"
#include "platform/device/ActiveDevice.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Every allocation of the program counts; the figure is the growth across
// the timed loop.
std::atomic<std::uint64_t> g_allocations{0};

void* CountedAllocation(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The stream cut after each carriage return, its final line feed moved to the
// front, so every line is "\n...\r" and the lines can be handed out in a cycle.
std::vector<std::string> CaptureLines()
{
    std::string stream = AllCapturesAsSerialStream();
    if (!stream.empty() && stream.back() == '\n') {
        stream.pop_back();
        stream.insert(stream.begin(), '\n');
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t cr = stream.find('\r'); cr != std::string::npos; cr = stream.find('\r', start)) {
        lines.push_back(stream.substr(start, cr + 1 - start));
        start = cr + 1;
    }
    return lines;
}

void CaptureLineHandling(benchmark::State& state, bool wholeLines)
{
    DeviceProfile profile;
    profile.deviceRoot = "/nonexistent-kelvane-bench-root"; // no log file is written
    SetActiveDevice(profile);
    std::vector<std::string> lines;
    try {
        lines = CaptureLines();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (lines.empty()) {
        state.SkipWithError("no capture lines");
        return;
    }
    CNmeaReader reader;
    reader.ResetReaderState();
    // Fill the log to its capacity first: the steady state of a long run.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& line : lines) {
            for (char c : line)
                reader.HandleByte(static_cast<std::uint8_t>(c));
        }
    }
    std::size_t next = 0;
    const std::uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        const std::string& line = lines[next];
        if (wholeLines) {
            reader.HandleBytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        } else {
            for (char c : line)
                reader.HandleByte(static_cast<std::uint8_t>(c));
        }
        if (++next == lines.size())
            next = 0;
    }
    const std::uint64_t allocations = g_allocations.load() - allocationsBefore;
    reader.ReleaseGroupLock();
    state.counters["allocs_per_line"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["lines"] = static_cast<double>(lines.size());
}
void BM_CaptureLineHandling(benchmark::State& state)
{
    CaptureLineHandling(state, false);
}
BENCHMARK(BM_CaptureLineHandling);

void BM_CaptureLineHandlingWholeLines(benchmark::State& state)
{
    CaptureLineHandling(state, true);
}
BENCHMARK(BM_CaptureLineHandlingWholeLines);

} // namespace

void* operator new(std::size_t size)
{
    return CountedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();
