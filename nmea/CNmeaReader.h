#pragma once
// The serial NMEA 0183 source: a thread that reads the port a block at a time,
// logs every line, decodes GGA, VTG and RMC into readings and keeps the latest
// GSV group and GSA sentence as text for the receiver to parse.
#include "core/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CNmeaReader {
public:
    CNmeaReader();
    // Closes the port (the thread has ended when this returns), then writes
    // the sentence log.
    ~CNmeaReader();
    CNmeaReader(const CNmeaReader&) = delete;
    CNmeaReader& operator=(const CNmeaReader&) = delete;

    // Readings, written only by the reader thread, read by the receiver without
    // a lock: each is published whole.
    std::atomic<double> m_dLatitude{0.0};   // signed decimal degrees, north positive
    std::atomic<double> m_dLongitude{0.0};  // signed decimal degrees, east positive
    std::atomic<std::int32_t> m_nSatellitesUsed{0};
    std::atomic<double> m_dAltitude{0.0};   // metres
    std::atomic<double> m_dSpeedKmh{0.0};   // km/h
    std::atomic<double> m_dHeading{0.0};    // degrees from true north

    bool m_bVtgSeen = false; // from the first VTG on, RMC is not decoded

    // What the receiver says of its own fix: GGA's quality (-1 before the first
    // GGA) and RMC's status ('A' valid, 'V' void, 0 before the first RMC).
    std::atomic<std::int32_t> m_nGgaQuality{-1};
    std::atomic<std::int32_t> m_nRmcStatus{0};
    // GGA, VTG, RMC, GSV and GSA sentences handled since construction: while it
    // stays still the receiver is silent, however many bytes of noise arrive.
    std::atomic<std::uint64_t> m_nSentencesDecoded{0};

    // Guarded by m_lock. The reader thread holds m_lock from the first to the
    // last message of a GSV group, so a copy taken under it is a whole group.
    std::vector<std::wstring> m_gsvSentences;
    std::wstring m_strGsaSentence;
    CCriticalSection m_lock;

    // Every received line, oldest first, at most m_nLogCapacity of them.
    std::deque<std::wstring> m_sentenceLog;
    std::int32_t m_nLogCapacity = 1000;

    // Lines ended (carriage returns handled, over-long lines included) since
    // construction, so a feeder can tell when the reader has caught up.
    std::atomic<std::uint64_t> m_nLinesEnded{0};

    // Opens and configures the port (4800 8N2) and starts the reader thread.
    // False, with the port closed, when any step fails.
    bool Open(const std::wstring& portName);

    // Closes the port, waits for the thread to end, sets the readings to zero.
    bool Close();

    // Writes the sentence log to "\Program Files\Wayfen\GPSdata.txt" of the
    // device, whole or not at all (the earlier log then stays): a missing folder
    // is silently skipped, a failed write is told in one notice. With no line
    // recorded an existing log is left as it is.
    void SaveSentenceLog();

    // The reader thread's steps, callable without a port or thread (tests, the
    // fuzz target): ResetReaderState is what the thread does as it starts,
    // HandleByte one byte of its loop (HandleBytes the same for a run of bytes),
    // ReleaseGroupLock what it does as it ends. Call them from one thread at a time.
    void ResetReaderState();
    void HandleByte(std::uint8_t byte)
    {
        // A line longer than the buffer is dropped whole at its carriage
        // return; nothing is stored past the buffer.
        if (m_nLineCount < LINE_BUFFER_SIZE)
            m_rgLine[m_nLineCount++] = byte;
        else
            m_bLineTooLong = true;
        if (byte == CARRIAGE_RETURN)
            EndLine();
    }
    // The bytes up to and including the first carriage return (all of them when
    // none is one), handled exactly as HandleByte would handle them one by one;
    // returns how many it took. The thread hands out a block read line by line.
    std::size_t HandleBytes(const std::uint8_t* bytes, std::size_t count);
    void ReleaseGroupLock();

    // The thread's entry: runs the loop until a read fails.
    static int ReaderThreadProc(CNmeaReader* reader);

    // True while the reader thread is in its loop; false once it has ended,
    // by a close or by itself (the device went away).
    bool IsReading() const { return m_bReading.load(); }

private:
    static constexpr std::size_t LINE_BUFFER_SIZE = 100;
    static constexpr std::size_t GSV_GROUP_MAX_MESSAGES = 9;
    static constexpr std::uint8_t CARRIAGE_RETURN = 13;

    using Fields = std::span<const std::string_view>;

    void EndLine();
    void HandleLine(std::string_view line);
    void LogLine(std::string_view line);
    void DecodeGga(Fields fields);
    void DecodeVtg(Fields fields);
    void DecodeRmc(Fields fields);
    void StoreGsv(Fields fields, std::string_view text);
    void ClearGsv();
    void StoreGsa(std::string_view text);
    void TakeGroupLock();
    void StopThread();
    void ZeroReadings();

    // Reader thread state.
    std::uint8_t m_rgLine[LINE_BUFFER_SIZE] = {};
    std::size_t m_nLineCount = 0;
    bool m_bLineTooLong = false;
    std::int32_t m_nGsvMessageCount = 0;
    std::int32_t m_nGsvMessageNumber = -1;
    // m_lock while this thread holds it for a GSV group.
    std::unique_lock<CCriticalSection> m_groupLock{m_lock, std::defer_lock};
    // Kept from line to line so that handling a line allocates nothing: the
    // stored form of the next GSA, and the storage of GSV messages that left
    // m_gsvSentences, for the next ones.
    std::wstring m_strFilled;
    std::vector<std::wstring> m_spareGsvSentences;

    std::atomic<bool> m_bReading{false};
    std::thread m_thread;
};
