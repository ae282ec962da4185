/*
 * Drives a car round a closed route in steps of one second and prints each step as NMEA text.
 * NextEpoch sets the pace: from its second call on it moves the clock, then the car through
 * Advance, then rebuilds the sky, and last formats the sentences from the state those steps left.
 * Motion is kept in metres along the current leg and becomes a position by interpolating between
 * two waypoints. Motion and sky draw from one random state, so the number and order of draws shape
 * the output.
 */
#include "platform/sim/NmeaGenerator.h"

#include "core/Units.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double EARTH_RADIUS_M = 6371000.0;
constexpr double ACCELERATION_MS2 = 1.8;
constexpr double TURN_SPEED_MS = 25.0 / 3.6;
constexpr int START_DWELL_SECONDS = 8;
constexpr double GEOID_SEPARATION_M = 47.9;

// Point i starts leg i, which ends at the next point; the last leg wraps back to point 0, so table
// order is the route.
struct Waypoint {
    double latitude;
    double longitude;
    double altitudeM;
    double cruiseKmh; // on the leg that starts here
};

// A loop on the roads around Tübingen's old town, starting and stopping on the
// Neckar bridge; the hills to the south lift the road some sixty metres.
constexpr std::array<Waypoint, 7> ROUTE{{
    {48.51830, 9.05790, 322.0, 40.0},
    {48.52290, 9.06980, 331.0, 60.0},
    {48.51920, 9.08450, 352.0, 90.0},
    {48.50910, 9.08010, 384.0, 80.0},
    {48.50480, 9.06020, 371.0, 70.0},
    {48.51090, 9.04510, 343.0, 50.0},
    {48.51640, 9.04820, 326.0, 30.0},
}};

struct SatelliteOrbit {
    int prn;
    double azimuth0;      // degrees
    double azimuthRate;   // degrees per hour
    double elevationMean; // degrees
    double elevationSwing;
    double periodHours;
    double snrBase; // dB-Hz at 30 degrees of elevation
    bool tracked;   // false: in view but no signal, sent with an empty field
    bool usable;    // used in the fix whenever tracked
};

// Eleven satellites in view: eight in the fix, two weak ones low on the horizon
// left out, and one the almanac places in view that is not tracked at all.
constexpr std::array<SatelliteOrbit, 11> SKY{{
    {2, 40.0, 7.0, 62.0, 12.0, 5.9, 42.0, true, true},
    {5, 118.0, -5.0, 48.0, 15.0, 6.3, 40.0, true, true},
    {7, 205.0, 6.0, 35.0, 14.0, 7.1, 37.0, true, true},
    {9, 300.0, 4.5, 57.0, 10.0, 6.7, 41.0, true, true},
    {12, 260.0, -6.5, 28.0, 12.0, 5.5, 35.0, true, true},
    {15, 85.0, 5.5, 22.0, 9.0, 6.1, 33.0, true, true},
    {17, 160.0, -4.0, 71.0, 8.0, 7.7, 45.0, true, true},
    {21, 340.0, 3.5, 40.0, 13.0, 6.9, 39.0, true, true},
    {24, 15.0, -3.0, 9.0, 4.0, 8.3, 24.0, true, false},
    {29, 230.0, 5.0, 12.0, 5.0, 7.9, 26.0, true, false},
    {32, 135.0, -5.5, 6.0, 3.0, 6.5, 0.0, false, false},
}};

double Radians(double degrees) { return degrees * PI / 180.0; }

// Flat-plane length, with longitude shrunk by the cosine of the latitude. Leg 0 runs about 511 m
// north and 876 m east, so about 1015 m.
double LegLengthM(std::size_t leg)
{
    const Waypoint& a = ROUTE[leg];
    const Waypoint& b = ROUTE[(leg + 1) % ROUTE.size()];
    double dNorth = Radians(b.latitude - a.latitude) * EARTH_RADIUS_M;
    double dEast = Radians(b.longitude - a.longitude) * EARTH_RADIUS_M * std::cos(Radians(a.latitude));
    return std::hypot(dNorth, dEast);
}

// East goes first into atan2, which makes 0 north and 90 east; westward results come out negative
// and are lifted by 360.
double LegBearing(std::size_t leg)
{
    const Waypoint& a = ROUTE[leg];
    const Waypoint& b = ROUTE[(leg + 1) % ROUTE.size()];
    double dNorth = b.latitude - a.latitude;
    double dEast = (b.longitude - a.longitude) * std::cos(Radians(a.latitude));
    double bearing = std::atan2(dEast, dNorth) * 180.0 / PI;
    return bearing < 0 ? bearing + 360.0 : bearing;
}

// The signed smallest turn from one course to another, degrees.
double TurnBetween(double from, double to)
{
    // With both courses in 0 to 360 the sum stays positive, so fmod cannot go negative. From 350
    // to 10: 200 - 180 = 20; from 10 to 350: 160 - 180 = -20.
    double d = std::fmod(to - from + 540.0, 360.0) - 180.0;
    return d;
}

// Degrees and minutes run together: 48.5183 with two degree digits gives "4831.0980". The sign is
// dropped, so the caller must add the hemisphere letter.
std::string Coordinate(double value, int degreeDigits)
{
    double magnitude = std::fabs(value);
    int degrees = static_cast<int>(magnitude);
    double minutes = (magnitude - degrees) * 60.0;
    // Rounding may carry the minutes to 60.0000.
    if (std::round(minutes * 10000.0) >= 600000.0) {
        // 48.9999999 has 59.999994 minutes, which would print as 60.0000; it becomes "4900.0000"
        // instead.
        ++degrees;
        minutes = 0;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, degrees, minutes);
    return text;
}

// A course as sent: one decimal, and 359.96 shown as 000.0 rather than 360.0.
double CourseForDisplay(double course)
{
    double shown = std::round(course * 10.0) / 10.0;
    return shown >= 360.0 ? 0.0 : shown;
}

struct UtcParts {
    int year, month, day, hour, minute, second;
};

UtcParts SplitUtc(std::int64_t unixTime)
{
    using namespace std::chrono;
    sys_seconds t{seconds{unixTime}};
    // Flooring, not truncating, keeps the time of day positive before 1970: -1 is 23:59:59 on 31
    // December 1969.
    sys_days day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss<seconds> hms{t - day};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), int(hms.hours().count()),
            int(hms.minutes().count()), int(hms.seconds().count())};
}

} // namespace

NmeaGenerator::NmeaGenerator(std::int64_t startUnixTime, std::uint32_t seed)
    : m_time(startUnixTime), m_random(0x9E3779B97F4A7C15ull ^ seed), m_phase((seed % 997) / 997.0 * 2.0 * PI),
      m_course(LegBearing(0)), m_dwell(START_DWELL_SECONDS)
{
    m_fix.unixTime = startUnixTime;
    m_fix.latitude = ROUTE[0].latitude;
    m_fix.longitude = ROUTE[0].longitude;
    m_fix.altitudeM = ROUTE[0].altitudeM;
    m_fix.courseDeg = m_course;
    // Fills the list for callers that ask before the first epoch. It also draws ten signal
    // jitters, so dropping it would shift the random values that follow.
    UpdateSatellites();
}

// Steps the shared state, mixes a copy and returns its upper 32 bits. The arithmetic relies on
// unsigned wraparound.
std::uint32_t NmeaGenerator::NextRandom()
{
    // splitmix64: the same sequence on every platform and library.
    std::uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

double NmeaGenerator::Jitter(double amplitude)
{
    // The divisor is the largest 32-bit value, so the result spans -amplitude to +amplitude with
    // both ends included.
    return (NextRandom() / 4294967295.0 * 2.0 - 1.0) * amplitude;
}

// One second of motion: choose a speed, move, turn, then refresh the fix. The caller must have
// moved m_time first, because the altitude wave reads it.
void NmeaGenerator::Advance()
{
    constexpr double dt = 1.0;
    if (m_dwell > 0) {
        --m_dwell;
        m_speedMs = 0;
    } else {
        // Slow down for the corner (to a stop at the start point), speed up on the leg.
        double remaining = LegLengthM(m_segment) - m_along;
        double endSpeed = (m_segment + 1) % ROUTE.size() == 0 ? 0.0 : TURN_SPEED_MS;
        // The fastest speed from which the car, moving one second at it and then
        // braking, still makes endSpeed at the corner: never overshoots a stop.
        constexpr double a = ACCELERATION_MS2;
        // Solves v + (v*v - endSpeed*endSpeed) / 2a = remaining for v. With 100 m left before a
        // stop it gives about 17.3 m/s: 17.3 m in this second, then about 82.7 m of braking.
        double brakeLimit = -a + std::sqrt(a * a + 2.0 * a * std::max(remaining, 0.0) + endSpeed * endSpeed);
        double target = std::min(ROUTE[m_segment].cruiseKmh / 3.6, brakeLimit);
        // Braking may be twice as hard as speeding up: at most 3.6 m/s lost or 1.8 m/s gained per
        // step.
        double change = std::clamp(target - m_speedMs, -2.0 * ACCELERATION_MS2 * dt, ACCELERATION_MS2 * dt);
        m_speedMs = std::max(0.0, m_speedMs + change);
        if (m_speedMs < 0.5 && remaining > 2.0)
            m_speedMs = std::min(remaining, 1.5); // creep rather than stall short of the corner

        m_along += m_speedMs * dt;
        // A corner counts as reached half a metre early, since the braking speed shrinks with the
        // distance left and would otherwise keep the car edging towards the stop.
        while (m_along >= LegLengthM(m_segment) - 0.5) {
            // The overshoot carries over to the next leg, so the old leg's length must be taken
            // off before m_segment changes. Arriving early would give a negative distance, hence
            // the floor at 0.
            m_along = std::max(0.0, m_along - LegLengthM(m_segment));
            m_segment = (m_segment + 1) % ROUTE.size();
            if (m_segment == 0) {
                // Arrived: this epoch still reports the speed it arrived at.
                m_along = 0;
                m_dwell = START_DWELL_SECONDS;
                break;
            }
        }
    }

    // The heading turns at most 30 degrees a second, and only while moving.
    if (m_speedMs > 0.3) {
        // The position follows the new leg at once while the course lags behind: from 350 to 40 it
        // reads 20 after one second and 40 after two.
        double turn = std::clamp(TurnBetween(m_course, LegBearing(m_segment)), -30.0, 30.0);
        m_course = std::fmod(m_course + turn + 360.0, 360.0);
    }

    // Read again here because the loop above may have moved on to another leg.
    const Waypoint& a = ROUTE[m_segment];
    const Waypoint& b = ROUTE[(m_segment + 1) % ROUTE.size()];
    double f = std::clamp(m_along / LegLengthM(m_segment), 0.0, 1.0);
    m_fix.latitude = a.latitude + (b.latitude - a.latitude) * f;
    m_fix.longitude = a.longitude + (b.longitude - a.longitude) * f;
    // The sine adds a slow swell of 2.5 m with a period of about 232 seconds; the jitter adds up
    // to 0.4 m.
    m_fix.altitudeM = a.altitudeM + (b.altitudeM - a.altitudeM) * f + 2.5 * std::sin(m_time / 37.0) + Jitter(0.4);
    m_fix.speedKmh = m_speedMs * 3.6;
    m_fix.courseDeg = m_course;
    // A random walk: each step moves it by at most 0.05, and the clamp keeps it from drifting
    // away.
    m_hdop = std::clamp(m_hdop + Jitter(0.05), 0.8, 1.4);
}

// Rebuilds the whole list from the clock and the seed's phase; only the signal strengths are
// random. Table order is kept and becomes the order in the sentences.
void NmeaGenerator::UpdateSatellites()
{
    m_satellites.clear();
    double hours = static_cast<double>(m_time) / 3600.0;
    int used = 0;
    for (const SatelliteOrbit& orbit : SKY) {
        SimulatedSatellite sat;
        sat.prn = orbit.prn;
        double elevation =
            orbit.elevationMean + orbit.elevationSwing * std::sin(2.0 * PI * hours / orbit.periodHours + m_phase);
        sat.elevation = std::clamp(static_cast<int>(std::lround(elevation)), 1, 89);
        double azimuth = std::fmod(orbit.azimuth0 + orbit.azimuthRate * hours + m_phase * 10.0, 360.0);
        // Negative rates can leave fmod below zero, hence the added 360. The final modulo turns
        // 359.7, rounded to 360, into 0.
        sat.azimuth = static_cast<int>(std::lround(azimuth < 0 ? azimuth + 360.0 : azimuth)) % 360;
        if (orbit.tracked) {
            // Adds 0.2 dB per degree above 30: a base of 42 at 62 degrees gives 48.4 before
            // jitter. Untracked satellites skip this, keep -1 and draw nothing.
            double snr = orbit.snrBase + 0.2 * (sat.elevation - 30) + Jitter(1.5);
            sat.snr = std::clamp(static_cast<int>(std::lround(snr)), 12, 50);
        }
        sat.used = orbit.tracked && orbit.usable;
        used += sat.used ? 1 : 0;
        m_satellites.push_back(sat);
    }
    m_fix.satellitesUsed = used;
}

std::string NmeaGenerator::FinishSentence(const std::string& body)
{
    unsigned checksum = 0;
    // Starts at 1 to leave out the "$", so the body must begin with it. "$AB" gives 41 xor 42 in
    // hex, sent as "*03".
    for (std::size_t i = 1; i < body.size(); ++i)
        checksum ^= static_cast<unsigned char>(body[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum & 0xFFu);
    return body + tail;
}

std::string NmeaGenerator::NextEpoch()
{
    // The first call reports the start time and place unmoved. With the eight dwell steps after
    // it, the car sets off in the tenth epoch.
    if (m_started) {
        ++m_time;
        Advance();
    }
    m_started = true;
    m_fix.unixTime = m_time;
    // Must follow Advance: both draw random numbers, and the satellite count set here goes into
    // GGA below.
    UpdateSatellites();

    UtcParts utc = SplitUtc(m_time);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", utc.hour, utc.minute, utc.second);
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", utc.day, utc.month, utc.year % 100);
    std::string latitude = Coordinate(m_fix.latitude, 2) + (m_fix.latitude < 0 ? ",S" : ",N");
    std::string longitude = Coordinate(m_fix.longitude, 3) + (m_fix.longitude < 0 ? ",W" : ",E");
    double knots = m_speedMs * KNOTS_PER_METRE_PER_SECOND;
    char buffer[128];
    std::string epoch;

    std::snprintf(buffer, sizeof buffer, "$GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,%.1f,M,,", clock, latitude.c_str(),
                  longitude.c_str(), m_fix.satellitesUsed, m_hdop, m_fix.altitudeM, GEOID_SEPARATION_M);
    epoch += FinishSentence(buffer);

    std::string gsa = "$GPGSA,A,3";
    int slots = 0;
    for (const SimulatedSatellite& sat : m_satellites) {
        if (sat.used && slots < 12) {
            std::snprintf(buffer, sizeof buffer, ",%02d", sat.prn);
            gsa += buffer;
            ++slots;
        }
    }
    // The sentence has a fixed twelve satellite slots; eight used satellites leave four empty
    // fields.
    for (; slots < 12; ++slots)
        gsa += ",";
    // The other two dilution values are fixed offsets from m_hdop: 0.9 is sent as 1.6, 0.9 and
    // 1.3.
    std::snprintf(buffer, sizeof buffer, ",%.1f,%.1f,%.1f", m_hdop + 0.7, m_hdop, m_hdop + 0.4);
    epoch += FinishSentence(gsa + buffer);

    int inView = static_cast<int>(m_satellites.size());
    // Rounds up to four satellites a message: 11 give (11 + 3) / 4 = 3, the last one holding three
    // without padding.
    int messages = (inView + 3) / 4;
    for (int m = 0; m < messages; ++m) {
        std::snprintf(buffer, sizeof buffer, "$GPGSV,%d,%d,%02d", messages, m + 1, inView);
        std::string gsv = buffer;
        for (int k = m * 4; k < std::min(inView, m * 4 + 4); ++k) {
            const SimulatedSatellite& sat = m_satellites[k];
            std::snprintf(buffer, sizeof buffer, ",%02d,%02d,%03d,", sat.prn, sat.elevation, sat.azimuth);
            gsv += buffer;
            // The comma is already written, so skipping the number leaves the field empty but
            // present.
            if (sat.snr >= 0) {
                std::snprintf(buffer, sizeof buffer, "%02d", sat.snr);
                gsv += buffer;
            }
        }
        epoch += FinishSentence(gsv);
    }

    std::snprintf(buffer, sizeof buffer, "$GPRMC,%s,A,%s,%s,%05.1f,%05.1f,%s,,,A", clock, latitude.c_str(),
                  longitude.c_str(), knots, CourseForDisplay(m_course), date);
    epoch += FinishSentence(buffer);

    std::snprintf(buffer, sizeof buffer, "$GPVTG,%05.1f,T,,M,%05.1f,N,%05.1f,K,A", CourseForDisplay(m_course), knots,
                  m_speedMs * 3.6);
    epoch += FinishSentence(buffer);
    return epoch;
}
