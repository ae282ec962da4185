// Line handling through the reader thread's own steps (no port, no thread):
// decoding, stored satellite sentences, the in-memory log, over-long lines.
#include "nmea/CNmeaReader.h"
#include "nmea/NmeaFields.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Tolerance for readings that come out of arithmetic, such as minutes divided by 60 or knots times
// 1.85325. Counts, and readings that must be untouched zeros, are compared exactly instead.
constexpr double EPS = 1e-9;

// The zero defaults match a reader that has decoded nothing. The member order matters: ReadingsOf
// and the expected values in DecodeCases both fill this struct by position.
struct Readings {
    double latitude = 0;
    double longitude = 0;
    int satellitesUsed = 0;
    double altitude = 0;
    double speedKmh = 0;
    double heading = 0;
};

// Copies the members without taking a lock, which works here because the bytes are fed on the
// test's own thread and no reader thread runs beside it.
Readings ReadingsOf(const CNmeaReader& reader)
{
    return {reader.m_dLatitude, reader.m_dLongitude, reader.m_nSatellitesUsed,
            reader.m_dAltitude, reader.m_dSpeedKmh,  reader.m_dHeading};
}

// The stream holds raw bytes, framing included, so a case can also leave out the line feed or
// begin in the middle of a sentence.
struct DecodeCase {
    const char* name;
    std::string stream;
    Readings expected;
};

// The reader takes the speed 022.4 in knots and the course 084.4 from this sentence. Its position
// is not used: the expected latitude and longitude stay 0.
const std::string RMC_EXAMPLE = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
// Here the course is 054.7 and the speed is the 010.2 already in km/h. Both differ from the RMC
// example's values, so a test can tell which sentence won.
const std::string VTG_EXAMPLE = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48";
// 4807.038 means 48 degrees and 7.038 minutes, so 48 + 7.038 / 60 = 48.1173.
const double LAT = GGA_EXAMPLE_LATITUDE;
const double LON = GGA_EXAMPLE_LONGITUDE;

// The expected values run latitude, longitude, satellites, altitude, speed, heading. Two rules are
// easy to confuse: a field that is present but empty or blank reads 0, while one missing because
// the sentence ended early keeps its former value. So "4900.000,N" after a full fix gives latitude
// 49 with the old longitude, 8 satellites and 545.4.
std::vector<DecodeCase> DecodeCases()
{
    return {
        {"GgaNorthEast", ChipStream({GGA_EXAMPLE}), {LAT, LON, 8, 545.4, 0, 0}},
        {"GgaSouthWest",
         ChipStream({"$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*47"}),
         {-LAT, -LON, 8, 545.4, 0, 0}},
        {"GgaSouthWestLowerCase",
         ChipStream({"$GPGGA,123519,4807.038,s,01131.000,w,1,08,0.9,545.4,M,46.9,M,,*47"}),
         {-LAT, -LON, 8, 545.4, 0, 0}},
        {"GgaHemisphereWithSpaces",
         ChipStream({"$GPGGA,123519,4807.038, S ,01131.000,\tW,1, 08 ,0.9,545.4,M,46.9,M,,*47"}),
         {-LAT, -LON, 8, 545.4, 0, 0}},
        {"GgaUnknownHemisphereIsPositive",
         ChipStream({"$GPGGA,123519,4807.038,SS,01131.000,X,1,08,0.9,545.4,M,46.9,M,,*47"}),
         {LAT, LON, 8, 545.4, 0, 0}},
        {"GgaNoFixAfterFixZeroes",
         ChipStream({GGA_EXAMPLE, "$GPGGA,123519,,,,,0,00,99.99,,,,,,*48"}),
         {0, 0, 0, 0, 0, 0}},
        {"GgaDollarAtIndexZeroNotDecoded", std::string(GGA_EXAMPLE) + "\r", {0, 0, 0, 0, 0, 0}},
        {"GgaShortSentenceKeepsMissingFields",
         ChipStream({GGA_EXAMPLE, "$GPGGA,123520,4900.000,N"}),
         {49.0, LON, 8, 545.4, 0, 0}},
        // Without filling, wcstok-style splitting would shift every later field.
        {"GgaEmptyLongitudeKeepsFieldNumbers",
         ChipStream({"$GPGGA,123519,4807.038,N,,,1,08,0.9,545.4,M,46.9,M,,*47"}),
         {LAT, 0, 8, 545.4, 0, 0}},
        {"GgaRunOfEmptyFields", ChipStream({"$GPGGA,,,,,,,05,,123.4"}), {0, 0, 5, 123.4, 0, 0}},
        {"GgaBlankFieldReadsZero",
         ChipStream({GGA_EXAMPLE, "$GPGGA,123519,4807.038,N,01131.000,E,1, ,0.9,  ,M"}),
         {LAT, LON, 0, 0, 0, 0}},
        {"GgaNonNumericDigitsCount",
         ChipStream({"$GPGGA,123519,48a07.0x38,N,0113b1.000,E,1,0x8,0.9,5q45.4,M"}),
         {LAT, LON, 0, 545.4, 0, 0}},
        {"GgaCountWithChecksum", ChipStream({"$GPGGA,1,0000.000,N,00000.000,E,1,07*5A"}), {0, 0, 7, 0, 0, 0}},
        {"GgaNegativeAltitude",
         ChipStream({"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-12.5,M,46.9,M,,*47"}),
         {LAT, LON, 8, -12.5, 0, 0}},
        {"GgaMinusInsideAltitudeSkipped",
         ChipStream({"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,12.-5,M,46.9,M,,*47"}),
         {LAT, LON, 8, 12.5, 0, 0}},
        {"GgaOtherTalkerNotDecoded",
         ChipStream({"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"}),
         {0, 0, 0, 0, 0, 0}},
        {"RmcBeforeVtgSetsSpeedAndCourse", ChipStream({RMC_EXAMPLE}), {0, 0, 0, 0, 22.4 * 1.85325, 84.4}},
        {"RmcVoidStillSetsSpeedAndCourse",
         ChipStream({"$GPRMC,123519,V,,,,,001.0,270.0,230394,,*6A"}),
         {0, 0, 0, 0, 1.85325, 270.0}},
        {"VtgAfterRmcWins", ChipStream({RMC_EXAMPLE, VTG_EXAMPLE}), {0, 0, 0, 0, 10.2, 54.7}},
        {"RmcAfterVtgIgnored", ChipStream({VTG_EXAMPLE, RMC_EXAMPLE}), {0, 0, 0, 0, 10.2, 54.7}},
        {"RmcAfterEmptyVtgIgnored",
         ChipStream({"$GPVTG,,T,,M,,N,,K,N*2C", RMC_EXAMPLE}),
         {0, 0, 0, 0, 0, 0}},
        {"VtgWithEmptyCourse", ChipStream({"$GPVTG,,T,,M,0.152,N,0.282,K,A*2D"}), {0, 0, 0, 0, 0.282, 0}},
        // Decoding reads the line as text, up to a zero byte.
        {"GgaTextEndsAtZeroByte",
         ChipStream({std::string("$GPGGA,123519,4807.038,S,01131.\0000,E,1,08,0.9,545.4,M", 52)}),
         {-LAT, LON, 0, 0, 0, 0}},
        // The partial first line of a run is only logged.
        {"PartialFirstLineNotDecoded",
         std::string("545.4,M,46.9,M,,*47\r") + ChipStream({GGA_EXAMPLE}),
         {LAT, LON, 8, 545.4, 0, 0}},
    };
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DecodeCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Runs once per entry of DecodeCases, with a new reader each time, so a VTG seen in one case
// cannot suppress the RMC of another. All six readings are checked, which also catches a sentence
// that changes a reading it should leave alone.
TEST_P(DecodeTest, Readings)
{
    const DecodeCase& c = GetParam();
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, c.stream);
    Readings got = ReadingsOf(reader);
    EXPECT_NEAR(got.latitude, c.expected.latitude, EPS);
    EXPECT_NEAR(got.longitude, c.expected.longitude, EPS);
    EXPECT_EQ(got.satellitesUsed, c.expected.satellitesUsed);
    EXPECT_NEAR(got.altitude, c.expected.altitude, EPS);
    EXPECT_NEAR(got.speedKmh, c.expected.speedKmh, EPS);
    EXPECT_NEAR(got.heading, c.expected.heading, EPS);
    reader.ReleaseGroupLock();
}

// The last argument turns a case's name into its test name. GoogleTest accepts letters, digits and
// underscores there and requires the names to be unique, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Sentences, DecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

// ResetReaderState has to clear two things: the readings, and the memory that a VTG was seen,
// which makes the reader ignore the speed and course of later RMC sentences.
TEST(DecodeTest, ThreadStartForgetsVtgAndReadings)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({VTG_EXAMPLE, GGA_EXAMPLE}));
    reader.ResetReaderState();
    EXPECT_EQ(reader.m_dLatitude, 0.0);
    EXPECT_EQ(reader.m_dSpeedKmh, 0.0);
    FeedBytes(reader, ChipStream({RMC_EXAMPLE}));
    // 22.4 * 1.85325 = 41.5128 km/h. Had the earlier VTG still counted, the RMC would have been
    // ignored and the speed would still be 0.
    EXPECT_NEAR(reader.m_dSpeedKmh, 22.4 * 1.85325, EPS);
}

// ResetReaderState is left out on purpose: the members must be readable before a first run. The
// capacity of 1000 is also what the 1001-line log test relies on.
TEST(DecodeTest, ReadingsZeroAtConstruction)
{
    CNmeaReader reader;
    EXPECT_EQ(reader.m_dLatitude, 0.0);
    EXPECT_EQ(reader.m_dLongitude, 0.0);
    EXPECT_EQ(reader.m_nSatellitesUsed, 0);
    EXPECT_EQ(reader.m_dAltitude, 0.0);
    EXPECT_EQ(reader.m_dSpeedKmh, 0.0);
    EXPECT_EQ(reader.m_dHeading, 0.0);
    EXPECT_EQ(reader.m_nLogCapacity, 1000);
}

struct DecimalCase {
    const wchar_t* text;
    double expected;
};

// ParseDecimal skips whatever is not a digit or the first point instead of stopping there. The
// minus sign is dropped too, so "-12.5" gives 12.5 and a caller that needs the sign must find it
// itself, as the negative altitude case in DecodeCases shows is done.
TEST(ParseDecimalTest, DigitsAndOnePoint)
{
    // In "1a2.b3" the a and b are skipped, leaving 12.3. In "1.2.3" the second point is skipped
    // and its digit still counts as a decimal, giving 1.23. In "0.9*47" the checksum digits run on
    // into the number, giving 0.947.
    const DecimalCase cases[] = {
        {L"", 0.0},        {L"545.4", 545.4}, {L"-12.5", 12.5}, {L"1.2.3", 1.23}, {L"08", 8.0},
        {L".5", 0.5},      {L"5.", 5.0},      {L"abc", 0.0},    {L"1a2.b3", 12.3}, {L"0.9*47", 0.947},
        {L"4807.038", 4807.038},
    };
    for (const DecimalCase& c : cases)
        EXPECT_NEAR(ParseDecimal(c.text), c.expected, EPS) << ::testing::PrintToString(c.text);
}

// Empty fields were filled by three left-to-right passes that each replace
// non-overlapping ",," by ",0,"; the reader fills them in one. Kept here as
// the reference the one pass must match.
std::wstring ThreePassFill(std::wstring text)
{
    // One pass is not enough for a run of commas: ",,," first becomes ",0,,", because the second
    // comma is already used up, and the next pass turns that into ",0,0,".
    for (int pass = 0; pass < 3; ++pass) {
        std::wstring out;
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, 2, L",,") == 0) {
                out += L",0,";
                // Stepping over both commas is what makes the matches non-overlapping. Stepping by
                // one would fill a whole run in a single pass and no longer be the old method.
                i += 2;
            } else {
                out += text[i++];
            }
        }
        text = out;
    }
    return text;
}

// A field counts as empty when two commas touch. A space between them keeps it as it is, and
// nothing is added before the first comma or after the last.
TEST(FillEmptyFieldsTest, EveryEmptyFieldBetweenTwoCommasReadsZero)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* filled;
    };
    const Case cases[] = {
        {L"", L""},
        {L",", L","},
        {L",,", L",0,"},
        {L",,,", L",0,0,"},
        {L",,,,,,,", L",0,0,0,0,0,0,"},
        {L"a,,b,,,c", L"a,0,b,0,0,c"},
        {L", ,", L", ,"},
        {L"\n$GPGGA,123519,,,,,0,00,99.99,,,,,,*48\r", L"\n$GPGGA,123519,0,0,0,0,0,00,99.99,0,0,0,0,0,*48\r"},
    };
    // Starting with old text shows that the output is replaced and not appended to. The first case
    // is the sharpest: an empty line must leave an empty string.
    std::wstring filled = L"left over from an earlier, longer line,,,,";
    for (const Case& c : cases) {
        FillEmptyFields(c.line, filled);
        EXPECT_EQ(filled, c.filled) << ::testing::PrintToString(std::wstring(c.line));
    }
}

// Every text of up to nine characters from commas, a digit and a space: the
// one pass gives exactly what the three passes gave. One output string is
// reused throughout, as the reader reuses it from line to line.
TEST(FillEmptyFieldsTest, OnePassMatchesThreePassesOnEveryShortText)
{
    const wchar_t alphabet[] = {L',', L'5', L' '};
    std::wstring filled;
    std::wstring text;
    for (std::size_t length = 0; length <= 9; ++length) {
        // The number of texts of this length is 3 to the power of length: 1 for the empty text,
        // 19683 for nine characters.
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < length; ++i)
            combinations *= std::size(alphabet);
        for (std::size_t n = 0; n < combinations; ++n) {
            text.clear();
            // Reads n as a base-3 number, lowest digit first, with each digit picking a character.
            // For length 3 and n = 5 the digits are 2, 1, 0, which gives a space, a 5 and a comma.
            for (std::size_t i = 0, rest = n; i < length; ++i, rest /= std::size(alphabet))
                text += alphabet[rest % std::size(alphabet)];
            FillEmptyFields(text, filled);
            // ASSERT stops at the first mismatch. As the lengths go upwards, that is also one of
            // the shortest failing texts.
            ASSERT_EQ(filled, ThreePassFill(text)) << ::testing::PrintToString(text);
        }
    }
}

// A tag counts only where it starts at index 1, right after the line feed.
TEST(ClassifyTest, TagCountsOnlyAtIndexOne)
{
    struct Case {
        const char* name;
        std::string line;
        bool decoded;
    };
    const std::string gga(GGA_EXAMPLE);
    // In the zero-byte case substr(3) begins at "GGA", so the zero byte sits between "$GP" and the
    // rest of the tag. In the last case the GSA tag further along is plain text inside the GGA
    // line.
    const Case cases[] = {
        {"AfterTheLineFeed", "\n" + gga + "\r", true},
        {"AtIndexZero", gga + "\r", false},
        {"AtIndexTwo", "\n\n" + gga + "\r", false},
        {"AfterOtherText", "\nxx" + gga + "\r", false},
        {"OtherTalkerFirst", "\n$GNGGA," + gga + "\r", false},
        {"ZeroByteInsideTheTag", "\n$GP" + std::string(1, '\0') + gga.substr(3) + "\r", false},
        {"SecondTagLaterInTheLine", "\n" + gga + "$GPGSA,A,3\r", true},
    };
    for (const Case& c : cases) {
        CNmeaReader reader;
        reader.ResetReaderState();
        FeedBytes(reader, c.line);
        // The example's latitude is 48.1173, so a value other than 0 is enough to show that the
        // line was decoded.
        EXPECT_EQ(reader.m_dLatitude != 0.0, c.decoded) << c.name;
        // The log takes the line whether or not it was recognised. "AtIndexTwo" counts as one line
        // despite its two line feeds, because the carriage return is what ends a line.
        EXPECT_EQ(reader.m_sentenceLog.size(), 1u) << c.name;
    }
}

// Covers lines that end before, within or right after a tag. Looking for the tag must not run past
// the end of such a line or find remains of an earlier one in the buffer.
TEST(ClassifyTest, LinesShorterThanATagAreOnlyLogged)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    const std::string lines[] = {"\r", "\n\r", "\n$\r", "\n$GPGG\r", "\n$GPGGA\r", "\n$GPGSV\r"};
    for (const std::string& line : lines)
        FeedBytes(reader, line);
    EXPECT_EQ(reader.m_sentenceLog.size(), std::size(lines));
    EXPECT_EQ(reader.m_dLatitude, 0.0);
    reader.ReleaseGroupLock();
}

// The line-handling steps run on this thread, so it is this thread that
// holds m_lock during a group: ask another thread whether it is free.
bool HeldByReader(CNmeaReader& reader)
{
    // The launch::async policy forces a second thread. A deferred call would run inside get() on
    // this thread, the one that holds the lock. Because get() waits for the answer, the captured
    // reference stays valid.
    return !std::async(std::launch::async, [&reader] { return LockIsFree(reader); }).get();
}

// Stored sentences keep their framing, the line feed in front and the carriage return behind, so
// expected texts need both.
std::wstring Stored(std::wstring_view sentence)
{
    return L"\n" + std::wstring(sentence) + L"\r";
}

// The first number is how many messages the group has, the second which one this is. The third
// message has empty fields on purpose, so that filling can be seen in what is stored.
const char* const GSV_1_OF_3 = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74";
const char* const GSV_2_OF_3 = "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74";
const char* const GSV_3_OF_3 = "$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,,36,,,*76";

TEST(GsvGroupTest, ThreeMessagesStoredWithEmptyFieldsFilled)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({GSV_1_OF_3}));
    // Message 1 of 3 takes m_lock and message 3 of 3 gives it back, so another thread that waits
    // for the lock finds a complete group and not one or two messages of it.
    EXPECT_TRUE(HeldByReader(reader));
    FeedBytes(reader, ChipStream({GSV_2_OF_3}));
    EXPECT_TRUE(HeldByReader(reader));
    FeedBytes(reader, ChipStream({GSV_3_OF_3}));
    EXPECT_FALSE(HeldByReader(reader));
    // In the third message "244,,36,,,*76" becomes "244,0,36,0,0,*76". The checksum text is kept
    // as received although it no longer matches the filled sentence.
    std::vector<std::wstring> expected = {
        Stored(L"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"),
        Stored(L"$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74"),
        Stored(L"$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,0,36,0,0,*76"),
    };
    EXPECT_EQ(reader.m_gsvSentences, expected);
}

// Receivers send a group of one message when 4 or fewer satellites are in
// view: it is a whole group and replaces the larger one stored before it.
TEST(GsvGroupTest, OneMessageGroupReplacesTheStoredGroup)
{
    struct SingleCase {
        const char* sentence;
        const wchar_t* stored;
    };
    // A message numbered 1 of 1 both starts and ends its group. The second case lists no
    // satellites at all and must still replace the old group, or satellites no longer in view
    // would remain.
    const SingleCase cases[] = {
        {"$GPGSV,1,1,03,03,03,111,40,04,15,270,41,06,01,010,*74",
         L"$GPGSV,1,1,03,03,03,111,40,04,15,270,41,06,01,010,*74"},
        {"$GPGSV,1,1,00*79", L"$GPGSV,1,1,00*79"},
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        CNmeaReader reader;
        reader.ResetReaderState();
        FeedBytes(reader, ChipStream({GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3, c.sentence}));
        EXPECT_EQ(reader.m_gsvSentences, std::vector<std::wstring>{Stored(c.stored)});
        EXPECT_FALSE(HeldByReader(reader));
        // And a later group of several messages replaces it in turn.
        FeedBytes(reader, ChipStream({GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3}));
        EXPECT_EQ(reader.m_gsvSentences.size(), 3u);
        EXPECT_FALSE(HeldByReader(reader));
    }
}

// Message number 1 starts a new group even when the one before it is still open. The two messages
// of the unfinished group of three are dropped, so messages of different groups do not mix.
TEST(GsvGroupTest, NewGroupAfterCutOffGroupStartsAfresh)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({GSV_1_OF_3, GSV_2_OF_3, "$GPGSV,2,1,08,01,40,083,46*75"}));
    ASSERT_EQ(reader.m_gsvSentences.size(), 1u);
    EXPECT_EQ(reader.m_gsvSentences[0], Stored(L"$GPGSV,2,1,08,01,40,083,46*75"));
    EXPECT_TRUE(HeldByReader(reader));
    FeedBytes(reader, ChipStream({"$GPGSV,2,2,08,02,17,308,41*76"}));
    EXPECT_EQ(reader.m_gsvSentences.size(), 2u);
    // Two group starts came before this one end. The lock must be free all the same, so the second
    // start may not leave an extra hold on it.
    EXPECT_FALSE(HeldByReader(reader));
}

// Message 2 of 3 is repeated without a 3 of 3, so the group stays open. Of the 51 messages fed, 9
// are kept; message 1 is still in front, so the surplus is dropped and does not push out older
// ones.
TEST(GsvGroupTest, GarbledGroupThatNeverEndsStaysBounded)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({GSV_1_OF_3}));
    for (int i = 0; i < 50; ++i)
        FeedBytes(reader, ChipStream({GSV_2_OF_3}));
    EXPECT_EQ(reader.m_gsvSentences.size(), 9u);
    EXPECT_EQ(reader.m_gsvSentences[0], Stored(L"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"));
    EXPECT_TRUE(HeldByReader(reader));
    // A new message 1 is the way out of the stuck state: it clears the nine stored messages, and
    // the end of its group frees the lock held since the garbled one.
    FeedBytes(reader, ChipStream({GSV_1_OF_3, GSV_2_OF_3, GSV_3_OF_3}));
    EXPECT_EQ(reader.m_gsvSentences.size(), 3u);
    EXPECT_FALSE(HeldByReader(reader));
}

// One GSA sentence is held at a time and the next replaces it whole. Filling keeps the field
// positions: "05,,09,12,,,24" becomes "05,0,09,12,0,0,24", so later fields are still found by
// number.
TEST(GsaTest, StoredAndReplaced)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39"}));
    EXPECT_EQ(reader.m_strGsaSentence, Stored(L"$GPGSA,A,3,04,05,0,09,12,0,0,24,0,0,0,0,2.5,1.3,2.1*39"));
    EXPECT_FALSE(HeldByReader(reader));
    FeedBytes(reader, ChipStream({"$GPGSA,A,1,,,,,,,,,,,,,,,*1E"}));
    EXPECT_EQ(reader.m_strGsaSentence, Stored(L"$GPGSA,A,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,*1E"));
}

// A GSA that arrives between GSV messages is stored at once, yet it must leave the lock as it
// found it. Releasing it here would expose a group that has one of its three messages.
TEST(GsaTest, InsideOpenGroupKeepsTheGroupLock)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({GSV_1_OF_3, "$GPGSA,A,3,04,05,09,12,24,2.5,1.3,2.1*39"}));
    EXPECT_TRUE(HeldByReader(reader));
    EXPECT_EQ(reader.m_strGsaSentence, Stored(L"$GPGSA,A,3,04,05,09,12,24,2.5,1.3,2.1*39"));
    FeedBytes(reader, ChipStream({GSV_2_OF_3, GSV_3_OF_3}));
    EXPECT_FALSE(HeldByReader(reader));
    EXPECT_EQ(reader.m_gsvSentences.size(), 3u);
}

// Tags are matched with their talker "GP". The GLGSV line is a complete group of one, so had it
// been taken it would show up in the stored sentences.
TEST(GsaTest, OtherTalkerNotStored)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, ChipStream({"$GNGSA,A,3,04,05,09,12,24,2.5,1.3,2.1*39", "$GLGSV,1,1,00*79"}));
    EXPECT_TRUE(reader.m_strGsaSentence.empty());
    EXPECT_TRUE(reader.m_gsvSentences.empty());
    EXPECT_FALSE(HeldByReader(reader));
}

// Filling applies to the stored copy, not to the log: the GSA line stays ",,," here. The first
// line has no line feed because the stream begins in the middle of a sentence, and it is logged
// just as it came.
TEST(SentenceLogMemoryTest, LinesKeptUnfilledAsReceived)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    std::string stream = std::string("45.4,M,,*47\r") + ChipStream({GGA_EXAMPLE, "$GPGSA,A,3,,,*39"});
    FeedBytes(reader, stream);
    ASSERT_EQ(reader.m_sentenceLog.size(), 3u);
    EXPECT_EQ(reader.m_sentenceLog[0], L"45.4,M,,*47\r");
    EXPECT_EQ(reader.m_sentenceLog[1], L"\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r");
    EXPECT_EQ(reader.m_sentenceLog[2], L"\n$GPGSA,A,3,,,*39\r");
}

TEST(SentenceLogMemoryTest, After1001LinesHoldsLines2To1001)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    for (int i = 1; i <= 1001; ++i)
        FeedBytes(reader, "\n$GPTXT," + std::to_string(i) + "\r");
    ASSERT_EQ(reader.m_sentenceLog.size(), 1000u);
    EXPECT_EQ(reader.m_sentenceLog.front(), L"\n$GPTXT,2\r");
    EXPECT_EQ(reader.m_sentenceLog.back(), L"\n$GPTXT,1001\r");
}

// A full log hands its oldest line's storage to the next line: whatever the
// lengths, each line reads exactly as received, and decoding is unaffected.
TEST(SentenceLogMemoryTest, FullLogKeepsEveryLineExactly)
{
    // Long and short lines alternate, so reused storage is at times longer and at times shorter
    // than the new line. Leftover characters or a cut-off end would show in the comparison.
    const std::string lines[] = {
        "\n" + std::string(GGA_EXAMPLE) + "\r", "\n$GPTXT,1\r", "\r", "\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r",
        "\n$GPGSA,A,3,,,*39\r", "\n\r", "\n" + std::string(GGA_EXAMPLE) + "\r", "\n$GPTXT,2\r",
    };
    // With capacity 1 the oldest line is also the newest, so the same storage is reused for line
    // after line. Capacity 3 adds the case where other lines must survive the reuse.
    for (std::int32_t capacity : {1, 3}) {
        CNmeaReader reader;
        reader.m_nLogCapacity = capacity;
        reader.ResetReaderState();
        std::deque<std::wstring> expected;
        for (const std::string& line : lines) {
            FeedBytes(reader, line);
            // Widening char by char works because these lines are plain ASCII. Bytes from 0x80 up
            // would need the cast through unsigned char used in the zero-byte test below.
            expected.emplace_back(line.begin(), line.end());
            if (expected.size() > static_cast<std::size_t>(capacity))
                expected.pop_front();
            ASSERT_EQ(reader.m_sentenceLog, expected) << "capacity " << capacity;
        }
        EXPECT_NEAR(reader.m_dLatitude, LAT, EPS);
        EXPECT_NEAR(reader.m_dSpeedKmh, 10.2, EPS);
        EXPECT_EQ(reader.m_strGsaSentence, Stored(L"$GPGSA,A,3,0,0,*39"));
    }
}

TEST(SentenceLogMemoryTest, BytesKeptExactlyIncludingZeroBytes)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    // The length is given because the literal contains zero bytes; without it the string would end
    // after "$GPRMC,".
    std::string line("\n$GPRMC,\0\0,\x80\xff\x01\r", 15);
    FeedBytes(reader, line);
    ASSERT_EQ(reader.m_sentenceLog.size(), 1u);
    std::wstring expected;
    // Where char is signed, 0x80 is negative and would widen to a large value. Going through
    // unsigned char gives the expected 0x80.
    for (char c : line)
        expected += static_cast<wchar_t>(static_cast<unsigned char>(c));
    EXPECT_EQ(reader.m_sentenceLog[0], expected);
}

// The buffer holds 100 bytes: a line of 100 bytes with its carriage return
// is handled; one byte more and the whole line is dropped.
TEST(OverlongLineTest, LongestLineHandledLongerDropped)
{
    const std::string head = "\n$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,";
    // Pads with sevens behind the last comma, where no decoded field is touched. The head has 63
    // bytes, so a total of 100 takes 36 sevens and the carriage return. The total must be larger
    // than the head, or the unsigned subtraction wraps.
    auto lineOfLength = [&](std::size_t total) {
        return head + std::string(total - head.size() - 1, '7') + "\r";
    };
    {
        CNmeaReader reader;
        reader.ResetReaderState();
        FeedBytes(reader, lineOfLength(100));
        ASSERT_EQ(reader.m_sentenceLog.size(), 1u);
        EXPECT_EQ(reader.m_sentenceLog[0].size(), 100u);
        EXPECT_NEAR(reader.m_dLatitude, -LAT, EPS);
    }
    {
        CNmeaReader reader;
        reader.ResetReaderState();
        FeedBytes(reader, lineOfLength(101));
        // The fields the decoder needs all lie within the first 100 bytes, yet nothing is decoded
        // or logged: the line is dropped, not cut to size.
        EXPECT_TRUE(reader.m_sentenceLog.empty());
        EXPECT_EQ(reader.m_dLatitude, 0.0);
        // Reception resumes cleanly with the next line.
        FeedBytes(reader, ChipStream({GGA_EXAMPLE}));
        ASSERT_EQ(reader.m_sentenceLog.size(), 1u);
        // The dollar sign at index 1 shows that no byte of the dropped line was left in front of
        // this one.
        EXPECT_EQ(reader.m_sentenceLog[0][1], L'$');
        EXPECT_NEAR(reader.m_dLatitude, LAT, EPS);
    }
}

// The run is a thousand times the buffer's size, so dropping has to go on until a carriage return
// comes, however often the buffer could have been filled.
TEST(OverlongLineTest, VeryLongRunWithoutCarriageReturn)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    FeedBytes(reader, std::string(100000, '$'));
    // The leading carriage return ends the dropped run and adds no log entry; the GGA line after
    // it is the one entry counted below.
    FeedBytes(reader, "\r" + ChipStream({GGA_EXAMPLE}));
    ASSERT_EQ(reader.m_sentenceLog.size(), 1u);
    EXPECT_NEAR(reader.m_dAltitude, 545.4, EPS);
}

} // namespace
