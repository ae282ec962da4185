// Real receiver captures fed through the real reader over a pseudo-terminal.
// Expected values are worked out by hand from the decoding rules for the last
// sentences each stream delivers (not taken from any other program).
#include "nmea/CNmeaReader.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"
#include "tests/support/Captures.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace {

constexpr double EPS = 1e-9;

// The capture as a serial receiver sends it: '#' comment lines dropped, every
// line ending (CR LF, LF or bare CR) made CR LF. With stopAfter, the stream
// ends with the first line containing it.
std::string SerialStreamOf(const std::string& file, const std::string& stopAfter = {})
{
    std::string text = ReadFileBytes(CapturePath(file));
    EXPECT_FALSE(text.empty()) << "capture missing: " << file;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        bool ended = end != std::string::npos;
        if (!ended)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end;
        if (ended)
            pos += (text.compare(end, 2, "\r\n") == 0) ? 2 : 1;
        if (line.empty() || line[0] == '#')
            continue;
        out += line;
        if (ended)
            out += "\r\n";
        if (!stopAfter.empty() && line.find(stopAfter) != std::string::npos)
            break;
    }
    return out;
}

// What the log file must hold for a stream: every line up to the last
// carriage return, except lines longer than the 100-byte buffer, last 1000.
std::string LoggedPartOf(const std::string& stream)
{
    std::deque<std::string> lines;
    std::size_t start = 0;
    for (std::size_t cr = stream.find('\r'); cr != std::string::npos; cr = stream.find('\r', start)) {
        std::string line = stream.substr(start, cr + 1 - start);
        start = cr + 1;
        if (line.size() > 100)
            continue;
        lines.push_back(line);
        if (lines.size() > 1000)
            lines.pop_front();
    }
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

struct CaptureCase {
    const char* name;
    const char* file;
    const char* stopAfter;
    double latitude;
    double longitude;
    int satellitesUsed;
    double altitude;
    double speedKmh;
    double heading;
    std::optional<std::size_t> gsvSentences; // stored group size, when the stream ends outside a group
};

void PrintTo(const CaptureCase& c, std::ostream* os)
{
    *os << c.name;
}

const CaptureCase CASES[] = {
    // Southern hemisphere; VTG present, so the RMC (96.86 degrees) after the last VTG is ignored.
    {"HaicomSouthernVtgWins", "haicom-305N.log", "", -(27 + 12.6404 / 60), 153 + 3.1200 / 60, 6, 3.5, 4.07, 86.03,
     std::nullopt},
    // Up to a VTG with real movement: its km/h, not the RMC knots before it.
    {"HaicomMovingVtg", "haicom-305N.log", "$GPVTG,77.59,T", -(27 + 12.6404 / 60), 153 + 3.1180 / 60, 9, 3.0, 4.32,
     77.59, std::nullopt},
    // No VTG at all: RMC knots x 1.85325 and its course.
    {"Bu353s4SouthernRmcOnly", "bu353s4.log", "", -(37 + 47.0877 / 60), 175 + 18.8941 / 60, 7, 60.2, 0.0, 181.39,
     std::nullopt},
    // The stream starts exactly at a sentence: its "$" at index 0 is not decoded.
    {"Bu353s4FirstLineNotDecoded", "bu353s4.log", "$GPGGA,030719.000", 0, 0, 0, 0, 0, 0, std::nullopt},
    {"Bu353s4SecondEpoch", "bu353s4.log", "$GPRMC,030720.000", -(37 + 47.0875 / 60), 175 + 18.8938 / 60, 8, 59.8,
     1.15 * 1.85325, 181.39, std::nullopt},
    // Below sea level: the altitude reads negative.
    {"UbloxLea5hNegativeAltitude", "ublox-lea-5h.log", "$GPGGA,083735.00", 51 + 55.55307 / 60, 4 + 34.65949 / 60, 6,
     -5.1, 0.282, 0.0, std::nullopt},
    {"UbloxLea5hWholeRun", "ublox-lea-5h.log", "", 51 + 55.55322 / 60, 4 + 34.65748 / 60, 8, 1.5, 0.104, 0.0,
     std::nullopt},
    // Western hemisphere.
    {"NavikaWestern", "navika-100-fix.log", "", 37 + 57.92655 / 60, -(122 + 31.94546 / 60), 5, 9.2, 0.256, 124.71,
     std::nullopt},
    // No fix; the file's last GGA is cut short after the HDOP, so the altitude
    // of the GGA before it stays.
    {"HoluxNoFixCutShort", "holux-gm-210.log", "", 41 + 31.7353 / 60, -(93 + 36.8150 / 60), 0, 280.2, 0.0, 0.0,
     std::nullopt},
    // One full epoch with a four-message GSV group.
    {"PynmeagpsOneEpoch", "pygpsdata-nmea2.log", "", 53 + 27.04024 / 60, -(2 + 14.41560 / 60), 8, 36.3, 0.506, 0.0, 4},
    // No fix at all: empty fields read zero; the last group is one message announcing no satellites.
    {"UbloxLea5qNoFix", "ublox-lea-5q.log", "", 0, 0, 0, 0, 0, 0, 1},
    // The spliced "$GPGGA,030130$GPGLL,..." line counts as a GGA; later GGAs decide.
    {"Triton400Malformed", "triton400.log", "", 26 + 38.1753 / 60, -(80 + 11.3903 / 60), 6, 20.0, 0.0, 219.6,
     std::nullopt},
    {"BluenextAllFive", "bn-9015.log", "", 52 + 0.8514 / 60, 4 + 21.7851 / 60, 9, 7.7, 0.0, 0.0, 3},
    // Only $GN fix sentences: nothing is decoded, the $GPGSV groups are stored.
    {"NeoM8nOtherTalkers", "neo-m8n.log", "", 0, 0, 0, 0, 0, 0, 4},
    // NUL bytes, spliced and over-long lines; the last epoch has no fix.
    {"Gp320fwCorrupted", "gp-320fw-2019-04-07-coldboot.log", "", 0, 0, 0, 0, 0, 0, 3},
};

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTest, ThroughTheRealReader)
{
    SKIP_WITHOUT_CAPTURES();
    const CaptureCase& c = GetParam();
    std::string stream = SerialStreamOf(c.file, c.stopAfter);
    ASSERT_FALSE(stream.empty());
    TestPseudoTerminal pty;
    DeviceWithPort device(pty.SlavePath());
    auto reader = std::make_unique<CNmeaReader>();
    ASSERT_TRUE(reader->Open(L"COM4:"));
    // The sync line below brings its own line feed, as the next sentence would.
    if (stream.back() == '\n')
        stream.pop_back();
    pty.Write(stream);

    if (c.gsvSentences) {
        // Copy the group as the receiver does, before the sync line replaces the GSA.
        ASSERT_TRUE(SendAndWaitUntilHandled(pty, *reader));
        reader->m_lock.Lock();
        EXPECT_EQ(reader->m_gsvSentences.size(), *c.gsvSentences);
        for (const std::wstring& sentence : reader->m_gsvSentences) {
            EXPECT_EQ(sentence.substr(0, 7), L"\n$GPGSV");
            EXPECT_EQ(sentence.back(), L'\r');
            EXPECT_EQ(sentence.find(L",,"), std::wstring::npos);
        }
        reader->m_lock.Unlock();
    } else {
        ASSERT_TRUE(SendAndWaitUntilHandled(pty, *reader));
    }
    EXPECT_NEAR(reader->m_dLatitude, c.latitude, EPS);
    EXPECT_NEAR(reader->m_dLongitude, c.longitude, EPS);
    EXPECT_EQ(reader->m_nSatellitesUsed, c.satellitesUsed);
    EXPECT_NEAR(reader->m_dAltitude, c.altitude, EPS);
    EXPECT_NEAR(reader->m_dSpeedKmh, c.speedKmh, EPS);
    EXPECT_NEAR(reader->m_dHeading, c.heading, EPS);

    reader.reset();
    std::string log = ReadFileBytes(device.LogFile());
    std::string expected = LoggedPartOf(stream + "\n$GPGSA,SYNC,");
    ASSERT_GE(log.size(), expected.size());
    EXPECT_TRUE(log.compare(0, expected.size(), expected) == 0) << "the log differs from the stream";
    EXPECT_EQ(log.back(), '\r');
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CaptureCase>& p) { return std::string(p.param.name); });

} // namespace
