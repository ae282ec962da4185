#pragma once
// A simulated GPS chip's output: one epoch of NMEA 0183 a second, as a SiRF-style
// receiver sends it ($GPGGA, $GPGSA, three $GPGSV, $GPRMC, $GPVTG, CR LF ends,
// valid checksums), for a car driving a loop around Tübingen. Pure logic and
// deterministic: the same start time and seed give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

// What the epoch last produced says, in plain units.
struct SimulatedFix {
    std::int64_t unixTime = 0; // UTC seconds of the epoch
    double latitude = 0;       // degrees, north positive
    double longitude = 0;      // degrees, east positive
    double altitudeM = 0;      // metres above mean sea level
    double speedKmh = 0;
    double courseDeg = 0;      // degrees from true north
    int satellitesUsed = 0;
};

struct SimulatedSatellite {
    int prn = 0;
    int elevation = 0; // degrees
    int azimuth = 0;   // degrees
    int snr = -1;      // dB-Hz; -1: not tracked, the field is sent empty
    bool used = false;
};

class NmeaGenerator {
public:
    // The first epoch is stamped startUnixTime; each NextEpoch advances one second.
    explicit NmeaGenerator(std::int64_t startUnixTime, std::uint32_t seed = 1);

    // The sentences of the next epoch, concatenated.
    std::string NextEpoch();

    // The state the epoch last returned describes (before any: the start).
    const SimulatedFix& Fix() const { return m_fix; }
    const std::vector<SimulatedSatellite>& Satellites() const { return m_satellites; }

    // "$GPxxx,...": appends "*HH\r\n" with the XOR checksum of the text after "$".
    static std::string FinishSentence(const std::string& body);

private:
    void Advance();
    void UpdateSatellites();
    std::uint32_t NextRandom();
    double Jitter(double amplitude);

    std::int64_t m_time;
    std::uint64_t m_random;
    double m_phase; // per-seed offset of the satellite geometry
    bool m_started = false;

    // Position along the route
    std::size_t m_segment = 0;
    double m_along = 0;   // metres from the segment's start
    double m_speedMs = 0; // metres per second
    double m_course = 0;  // degrees
    int m_dwell = 0;      // seconds left standing at the start point

    double m_hdop = 0.9;
    SimulatedFix m_fix;
    std::vector<SimulatedSatellite> m_satellites;
};
