#pragma once
// Building serial streams the way the GPS chip sends them, for the tests.
#include "nmea/CNmeaReader.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Sentences as the chip sends them after the first line feed: each line is
// "\n" + sentence + "\r", so every "$" stands at index 1.
inline std::string ChipStream(std::initializer_list<std::string_view> sentences)
{
    std::string out;
    for (std::string_view sentence : sentences) {
        out += '\n';
        out += sentence;
        out += '\r';
    }
    return out;
}

// One turn of the reader thread's loop per byte, without a port.
inline void FeedBytes(CNmeaReader& reader, std::string_view bytes)
{
    for (char c : bytes)
        reader.HandleByte(static_cast<std::uint8_t>(c));
}

inline constexpr std::string_view GGA_EXAMPLE =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
inline constexpr double GGA_EXAMPLE_LATITUDE = 48.1173;
inline constexpr double GGA_EXAMPLE_LONGITUDE = 11.0 + 31.0 / 60.0;

// Sends a GSA sentence no capture contains and waits until the reader thread
// has stored it: lines are handled in order, so everything written before it
// has been handled too. (A queue that looks empty on the terminal proves
// nothing: the kernel moves written bytes to the reader asynchronously.)
// Fails while a GSV group is open, since the stored GSA is behind m_lock.
inline bool SendAndWaitUntilHandled(TestPseudoTerminal& pty, CNmeaReader& reader, std::string_view bytes = {})
{
    static int serial = 0;
    std::string marker = "$GPGSA,SYNC," + std::to_string(++serial);
    pty.Write(std::string(bytes) + "\n" + marker + "\r");
    std::wstring expected = L"\n" + std::wstring(marker.begin(), marker.end()) + L"\r";
    return WaitFor([&] {
        if (!reader.m_lock.TryLockFor(std::chrono::milliseconds(1)))
            return false;
        bool stored = reader.m_strGsaSentence == expected;
        reader.m_lock.Unlock();
        return stored;
    });
}

// True when m_lock can be taken at once (it is given back straight away).
// Call it from a thread other than the one that may hold the lock.
inline bool LockIsFree(CNmeaReader& reader)
{
    if (!reader.m_lock.TryLockFor(std::chrono::milliseconds(0)))
        return false;
    reader.m_lock.Unlock();
    return true;
}

// Waits until the reader thread holds m_lock for an open GSV group.
inline bool WaitUntilGroupOpen(CNmeaReader& reader)
{
    return WaitFor([&] { return !LockIsFree(reader); });
}
