#pragma once
// A GPS chip's once-a-fix output, written into a pseudo-terminal by a
// background thread: GGA, RMC, GSA and a three-message GSV group with correct
// checksums (gpsd verifies them) and a time that advances with every epoch.
#include "tests/support/TestPseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// With the checksum gpsd expects: "$" body "*" XOR of the body's bytes, CR LF.
inline std::string NmeaSentence(const std::string& body)
{
    unsigned sum = 0;
    for (unsigned char c : body)
        sum ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Position 4807.038 N 01131.000 E (or the latitude given, ddmm.mmm north),
// 545.4 m above sea level (geoid 46.9 m), 10 knots on course 84.4; 11 satellites
// in view, 8 used (PRN 10 and 29 with no signal).
inline std::string NmeaEpoch(int second, const std::string& latitude = "4807.038")
{
    char time[16];
    std::snprintf(time, sizeof time, "12%02d%02d", 10 + (second / 60) % 50, second % 60);
    const std::string t = time;
    return NmeaSentence("GPGGA," + t + "," + latitude + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")
        + NmeaSentence("GPRMC," + t + ",A," + latitude + ",N,01131.000,E,010.0,084.4,230394,003.1,W")
        + NmeaSentence("GPGSA,A,3,07,02,26,27,09,04,15,05,,,,,2.5,1.3,2.1")
        + NmeaSentence("GPGSV,3,1,11,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42")
        + NmeaSentence("GPGSV,3,2,11,09,23,313,42,04,19,159,41,15,12,041,42,10,07,189,00")
        + NmeaSentence("GPGSV,3,3,11,05,06,289,38,08,04,058,36,29,02,117,");
}

class NmeaEpochFeeder {
public:
    explicit NmeaEpochFeeder(TestPseudoTerminal& pty, std::chrono::milliseconds period = std::chrono::milliseconds(200),
                              std::string latitude = "4807.038")
        : m_pty(pty)
    {
        // Never block on a full terminal while no one reads it: drop the epoch.
        fcntl(m_pty.Master(), F_SETFL, fcntl(m_pty.Master(), F_GETFL) | O_NONBLOCK);
        m_thread = std::thread([this, period, latitude] {
            for (int second = 0; !m_stop.load(); ++second) {
                const std::string epoch = NmeaEpoch(second, latitude);
                if (write(m_pty.Master(), epoch.data(), epoch.size()) < 0) {
                    // Full or not yet opened: this epoch is lost, as on a real line.
                }
                std::this_thread::sleep_for(period);
            }
        });
    }
    ~NmeaEpochFeeder()
    {
        m_stop = true;
        m_thread.join();
    }
    NmeaEpochFeeder(const NmeaEpochFeeder&) = delete;
    NmeaEpochFeeder& operator=(const NmeaEpochFeeder&) = delete;

private:
    TestPseudoTerminal& m_pty;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
