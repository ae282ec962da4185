#pragma once
// A simulated GPS chip on a pseudo-terminal: the generator's epochs written into
// the master side on a thread of its own, one epoch at the start of every second
// at the pace of a 4800-baud line, so a program opening the slave path reads it
// like a serial GPS. Nobody has to read: when the terminal's buffer is full the
// oldest unread data is discarded, as a receiver's overrun would lose it.
// A reader may lock the port (flock) and make it exclusive (TIOCEXCL); unlike a
// real serial port, a pseudo-terminal keeps it exclusive after that reader has
// closed it, so the chip lifts a stale exclusivity once the lock is gone.
#include "platform/sim/NmeaGenerator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class SimulatedChip {
public:
    struct Options {
        std::int64_t startUnixTime = -1; // -1: the current time
        std::uint32_t seed = 1;
        // false: epochs back to back as fast as they are read, nothing dropped.
        bool paced = true;
        std::uint32_t bytesPerSecond = 480; // 4800 baud, ten bits a byte
        // The length of one simulated second. Shorter runs the clock fast (tests
        // that need many epochs); only real seconds are aligned to the wall clock.
        std::uint32_t secondLengthMs = 1000;
        // Where the epochs come from instead of the generator (a replayed
        // recording): each call gives the next, nullopt ends the stream.
        std::function<std::optional<std::string>()> epochs;
    };

    SimulatedChip();
    explicit SimulatedChip(Options options);
    ~SimulatedChip(); // stops
    SimulatedChip(const SimulatedChip&) = delete;
    SimulatedChip& operator=(const SimulatedChip&) = delete;

    // Opens the pseudo-terminal (raw) and starts writing. False when it cannot.
    bool Start();
    // Stops writing and closes the terminal; returns promptly whatever the reader does.
    void Stop();

    // The slave's path (/dev/pts/N) once started, empty before.
    const std::string& SlavePath() const { return m_slavePath; }

    std::uint64_t EpochsWritten() const { return m_epochsWritten.load(); }
    // True once the epoch source has ended and its last epoch is written.
    bool Finished() const { return m_finished.load(); }
    std::uint64_t BytesDiscarded() const { return m_bytesDiscarded.load(); }
    // Times unread data was thrown away because the terminal was full.
    std::uint64_t Overruns() const { return m_overruns.load(); }

private:
    void Run();
    // Writes all of data unless stopped; false when stopped. Paced writing gives up
    // on what does not fit (returns true with the rest dropped).
    bool WriteAll(const char* data, std::size_t size);
    void DrainInput();
    void ReleaseStaleExclusivity();
    bool WaitUntil(std::int64_t steadyNanoseconds);

    Options m_options;
    std::string m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1; // eventfd: Stop wakes the thread out of any wait
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<std::uint64_t> m_epochsWritten{0};
    std::atomic<std::uint64_t> m_bytesDiscarded{0};
    std::atomic<std::uint64_t> m_overruns{0};
};
