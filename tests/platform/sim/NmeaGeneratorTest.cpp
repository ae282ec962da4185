// The simulated chip's sentences: well formed, consistent with each other and
// with the state they describe, and moving the way a car and the sky do.
#include "platform/sim/NmeaGenerator.h"
#include "tests/platform/sim/SentenceCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr std::int64_t START_TIME = 1797897600; // 2026-12-22 00:00:00 UTC
constexpr int LOOP_EPOCHS = 1200;           // more than one lap of the route

// The text is degrees times 100 plus minutes, so dividing by 100 and truncating yields the degrees
// for two-digit latitudes and three-digit longitudes alike. "4830.9" with "N" gives 48 degrees and
// 30.9 minutes, or 48.515; "S" or "W" flips the sign at the end. An empty field makes std::stod
// throw, which fails the test.
double ParseCoordinate(const std::string& value, const std::string& hemisphere)
{
    double v = std::stod(value);
    double degrees = std::trunc(v / 100.0);
    double result = degrees + (v - degrees * 100.0) / 60.0;
    return (hemisphere == "S" || hemisphere == "W") ? -result : result;
}

// Flat-earth approximation on a sphere of radius 6371 km: a degree of latitude is about 111.2 km,
// and a degree of longitude is shortened by the cosine of the first latitude. Good for the few
// kilometres of the route, but it does not handle a step across the 180-degree meridian.
double DistanceM(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double RADIANS_PER_DEGREE = 3.14159265358979323846 / 180.0;
    double dNorth = (lat2 - lat1) * RADIANS_PER_DEGREE * 6371000.0;
    double dEast = (lon2 - lon1) * RADIANS_PER_DEGREE * 6371000.0 * std::cos(lat1 * RADIANS_PER_DEGREE);
    return std::hypot(dNorth, dEast);
}

// The checksum is the XOR of the characters between "$" and "*". FinishSentence receives the text
// without the "*" and appends it with two hex digits and CR LF.
TEST(NmeaGeneratorTest, ChecksumOfTheTextbookSentence)
{
    EXPECT_EQ(NmeaGenerator::FinishSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
}

TEST(NmeaGeneratorTest, EveryEpochIsWellFormedAndInOrder)
{
    NmeaGenerator generator(START_TIME, 3);
    const std::vector<std::string> order{"$GPGGA", "$GPGSA", "$GPGSV", "$GPGSV", "$GPGSV", "$GPRMC", "$GPVTG"};
    for (int i = 0; i < LOOP_EPOCHS; ++i) {
        // With a start and a stop bit each character takes ten bits, so 4800 baud carries 480
        // characters a second; the bound below keeps 20 of them spare.
        std::string epoch = generator.NextEpoch();
        SCOPED_TRACE("epoch " + std::to_string(i) + ":\n" + epoch);
        // One epoch must fit into a second of a 4800-baud line.
        ASSERT_LT(epoch.size(), 460u);
        bool complete = false;
        std::vector<CheckedSentence> sentences = SplitSentences(epoch, &complete);
        ASSERT_TRUE(complete);
        // Has to be an ASSERT: the loop indexes order with k and would run past its end if there
        // were more sentences.
        ASSERT_EQ(sentences.size(), order.size());
        for (std::size_t k = 0; k < sentences.size(); ++k) {
            EXPECT_EQ(sentences[k].fields.at(0), order[k]) << sentences[k].text;
            EXPECT_TRUE(sentences[k].checksumValid) << sentences[k].text;
            // NMEA's limit of 82 characters with CR LF, well inside a reader's line buffer.
            EXPECT_LE(sentences[k].text.size() + 2, 82u) << sentences[k].text;
        }
    }
}

TEST(NmeaGeneratorTest, SatelliteSentencesAgree)
{
    NmeaGenerator generator(START_TIME, 5);
    for (int i = 0; i < 120; ++i) {
        std::vector<CheckedSentence> s = SplitSentences(generator.NextEpoch());
        SCOPED_TRACE("epoch " + std::to_string(i));
        ASSERT_EQ(s.size(), 7u);
        const CheckedSentence& gga = s[0];
        const CheckedSentence& gsa = s[1];

        std::set<std::string> inView;
        int emptySignal = 0;
        for (int m = 0; m < 3; ++m) {
            const std::vector<std::string>& f = s[2 + m].fields;
            EXPECT_EQ(f.at(1), "3");
            EXPECT_EQ(f.at(2), std::to_string(m + 1));
            EXPECT_EQ(std::stoi(f.at(3)), 11);
            // Four leading fields (name, sentence count, sentence number, satellites in view) are
            // followed by four fields per satellite. Eleven satellites split as 4 + 4 + 3, so the
            // sentences have 20, 20 and 16 fields.
            ASSERT_EQ((f.size() - 4) % 4, 0u) << s[2 + m].text;
            EXPECT_EQ((f.size() - 4) / 4, m < 2 ? 4u : 3u);
            for (std::size_t k = 4; k + 3 < f.size(); k += 4) {
                inView.insert(f[k]);
                int elevation = std::stoi(f[k + 1]);
                int azimuth = std::stoi(f[k + 2]);
                EXPECT_GE(elevation, 0);
                EXPECT_LE(elevation, 90);
                EXPECT_GE(azimuth, 0);
                EXPECT_LT(azimuth, 360);
                // An empty signal field marks a satellite that is in view but not received;
                // exactly one is expected in each epoch.
                if (f[k + 3].empty())
                    ++emptySignal;
            }
        }
        // The set drops duplicates, so 11 entries also prove that no satellite is listed twice
        // across the group.
        EXPECT_EQ(inView.size(), 11u);
        EXPECT_EQ(emptySignal, 1);

        // GSA names 12 slots; the used ones are satellites in view, and not all are used.
        ASSERT_EQ(gsa.fields.size(), 18u) << gsa.text;
        EXPECT_EQ(gsa.fields[2], "3");
        std::set<std::string> used;
        // Fields 3 to 14 are the twelve satellite slots, empty when unused; the last three of the
        // 18 fields are the dilution values.
        for (int k = 3; k < 15; ++k)
            if (!gsa.fields[k].empty())
                used.insert(gsa.fields[k]);
        for (const std::string& prn : used)
            EXPECT_TRUE(inView.count(prn)) << prn;
        // A 3D fix, announced by the "3" in field 2, needs at least four satellites.
        EXPECT_GE(used.size(), 4u);
        EXPECT_LT(used.size(), inView.size());
        EXPECT_EQ(std::stoi(gga.fields.at(7)), static_cast<int>(used.size()));
        EXPECT_EQ(gga.fields.at(6), "1");
    }
}

TEST(NmeaGeneratorTest, SentencesCarryTheSimulatedFix)
{
    NmeaGenerator generator(START_TIME, 9);
    for (int i = 0; i < LOOP_EPOCHS; i += 1) {
        std::vector<CheckedSentence> s = SplitSentences(generator.NextEpoch());
        // Every epoch is still generated, because NextEpoch is what moves the simulation on; only
        // the checks are thinned out, to epochs 0, 37, 74 and so on up to 1184.
        if (i % 37 != 0)
            continue;
        SCOPED_TRACE("epoch " + std::to_string(i));
        const SimulatedFix& fix = generator.Fix();
        const std::vector<std::string>& gga = s[0].fields;
        const std::vector<std::string>& rmc = s[5].fields;
        const std::vector<std::string>& vtg = s[6].fields;
        // 1e-5 degrees is about 1.1 m of latitude, or 0.0006 minutes, which leaves room for the
        // rounding of the minutes in the sentence.
        EXPECT_NEAR(ParseCoordinate(gga.at(2), gga.at(3)), fix.latitude, 1e-5);
        EXPECT_NEAR(ParseCoordinate(gga.at(4), gga.at(5)), fix.longitude, 1e-5);
        EXPECT_NEAR(std::stod(gga.at(9)), fix.altitudeM, 0.051);
        EXPECT_EQ(gga.at(2), rmc.at(3));
        EXPECT_EQ(gga.at(4), rmc.at(5));
        EXPECT_EQ(rmc.at(2), "A");
        // RMC gives the speed in knots. A value rounded to one decimal is off by up to 0.05 knots,
        // or 0.093 km/h, hence a wider tolerance than for the km/h field of VTG.
        EXPECT_NEAR(std::stod(rmc.at(7)) * 1.852, fix.speedKmh, 0.1);
        EXPECT_NEAR(std::stod(vtg.at(7)), fix.speedKmh, 0.051);
        EXPECT_EQ(vtg.at(5), rmc.at(7));
        EXPECT_EQ(vtg.at(1), rmc.at(8));
        double course = std::stod(vtg.at(1));
        EXPECT_GE(course, 0.0);
        // The upper bound is exclusive on the printed text, so a course such as 359.97 must not
        // appear rounded up to 360.0.
        EXPECT_LT(course, 360.0);
    }
}

TEST(NmeaGeneratorTest, TimeAndDateFollowTheClock)
{
    struct Case {
        const char* name;
        std::int64_t start;
        int epochs; // the epoch looked at, counted from 1
        const char* time;
        const char* date;
    };
    // 4825 seconds are 1 h 20 min 25 s. The first epoch carries the start time itself, so the
    // third one reads 012027. Dates are day, month, year.
    const Case cases[] = {
        {"first epoch", START_TIME + 4825, 1, "012025.00", "221226"},
        {"seconds advance", START_TIME + 4825, 3, "012027.00", "221226"},
        {"midnight into a leap day", 1709164799, 1, "235959.00", "280224"},
        {"leap day", 1709164799, 2, "000000.00", "290224"},
        {"new year", 1767225599, 2, "000000.00", "010126"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaGenerator generator(c.start, 1);
        std::string epoch;
        for (int i = 0; i < c.epochs; ++i)
            epoch = generator.NextEpoch();
        std::vector<CheckedSentence> s = SplitSentences(epoch);
        EXPECT_EQ(s[0].fields.at(1), c.time);
        EXPECT_EQ(s[5].fields.at(1), c.time);
        EXPECT_EQ(s[5].fields.at(9), c.date);
        EXPECT_EQ(generator.Fix().unixTime, c.start + c.epochs - 1);
    }
}

TEST(NmeaGeneratorTest, TheCarDrivesARealisticLoop)
{
    NmeaGenerator generator(START_TIME, 2);
    generator.NextEpoch();
    // Fix is read only after a first NextEpoch. Both variables are copies, so later epochs cannot
    // change them.
    SimulatedFix first = generator.Fix();
    SimulatedFix previous = first;
    double minSpeed = 1e9, maxSpeed = 0, minAltitude = 1e9, maxAltitude = -1e9;
    std::set<int> headings; // in 10-degree bins
    double farthest = 0;
    bool backAtStart = false;
    for (int i = 1; i < LOOP_EPOCHS; ++i) {
        generator.NextEpoch();
        const SimulatedFix& fix = generator.Fix();
        SCOPED_TRACE("epoch " + std::to_string(i));
        // Moves by what its speed says (no jumps), and speeds up and slows down like a car.
        double moved = DistanceM(previous.latitude, previous.longitude, fix.latitude, fix.longitude);
        // Dividing km/h by 3.6 gives the metres covered in one second: at 90 km/h the limit is 25
        // + 1 m.
        EXPECT_LE(moved, fix.speedKmh / 3.6 + 1.0);
        EXPECT_LE(std::fabs(fix.speedKmh - previous.speedKmh), 13.0);
        EXPECT_LE(std::fabs(fix.altitudeM - previous.altitudeM), 3.0);
        // Shortest angle between two courses, across north as well: from 350 to 10 degrees, 10 -
        // 350 + 540 = 200, less 180 is 20. Adding 540 keeps the argument of fmod positive.
        double turn = std::fabs(std::fmod(fix.courseDeg - previous.courseDeg + 540.0, 360.0) - 180.0);
        EXPECT_LE(turn, 30.01);
        minSpeed = std::min(minSpeed, fix.speedKmh);
        maxSpeed = std::max(maxSpeed, fix.speedKmh);
        minAltitude = std::min(minAltitude, fix.altitudeM);
        maxAltitude = std::max(maxAltitude, fix.altitudeM);
        headings.insert(static_cast<int>(fix.courseDeg / 10.0));
        double fromStart = DistanceM(first.latitude, first.longitude, fix.latitude, fix.longitude);
        farthest = std::max(farthest, fromStart);
        // The car must first have been over 1 km away, otherwise the opening epochs near the start
        // would count as a return. farthest never shrinks, so the condition stays armed for the
        // way back.
        if (farthest > 1000.0 && fromStart < 5.0)
            backAtStart = true;
        previous = fix;
    }
    // Exact comparison on purpose: the car has to come to a full stop in at least one epoch.
    EXPECT_EQ(minSpeed, 0.0);
    EXPECT_GT(maxSpeed, 80.0);
    EXPECT_LE(maxSpeed, 90.0);
    EXPECT_GT(maxAltitude - minAltitude, 30.0);
    EXPECT_LT(maxAltitude - minAltitude, 150.0);
    EXPECT_GE(headings.size(), 6u);
    EXPECT_GT(farthest, 1500.0);
    EXPECT_TRUE(backAtStart);
}

TEST(NmeaGeneratorTest, TheSkyMovesSlowly)
{
    NmeaGenerator generator(START_TIME, 4);
    generator.NextEpoch();
    std::vector<SimulatedSatellite> before = generator.Satellites();
    std::vector<SimulatedSatellite> previous = before;
    for (int i = 0; i < 1800; ++i) {
        generator.NextEpoch();
        const std::vector<SimulatedSatellite>& now = generator.Satellites();
        ASSERT_EQ(now.size(), previous.size());
        for (std::size_t k = 0; k < now.size(); ++k) {
            EXPECT_LE(std::abs(now[k].elevation - previous[k].elevation), 1);
            int turn = std::abs(now[k].azimuth - previous[k].azimuth);
            // Takes the shorter way round the circle, so a step from 359 to 0 counts as 1 and not
            // 359.
            EXPECT_LE(std::min(turn, 360 - turn), 1);
            // A negative value stands for no signal, so gaining one may jump by any amount. Losing
            // one is still checked: a fall from 30 to below zero would fail.
            if (previous[k].snr >= 0) {
                EXPECT_LE(std::abs(now[k].snr - previous[k].snr), 4);
            }
        }
        previous = now;
    }
    // Half an hour later the geometry has changed.
    int movedSatellites = 0;
    // previous now holds the last epoch, and satellites are paired by index, which relies on the
    // generator keeping their order.
    for (std::size_t k = 0; k < before.size(); ++k)
        if (before[k].azimuth != previous[k].azimuth || before[k].elevation != previous[k].elevation)
            ++movedSatellites;
    EXPECT_GE(movedSatellites, 6);
}

TEST(NmeaGeneratorTest, SameStartAndSeedGiveTheSameStream)
{
    NmeaGenerator a(START_TIME, 11), b(START_TIME, 11), c(START_TIME, 12);
    bool seedsDiffer = false;
    for (int i = 0; i < 50; ++i) {
        std::string ea = a.NextEpoch();
        EXPECT_EQ(ea, b.NextEpoch());
        // Once a difference is found the short circuit stops advancing c, which does no harm as
        // the flag stays set.
        seedsDiffer = seedsDiffer || ea != c.NextEpoch();
    }
    EXPECT_TRUE(seedsDiffer);
}

} // namespace
