// The GSV and GSA field rules the satellite table is made of, read straight
// from sentence text: the quirks the receiver keeps (a run of commas is one GSV
// separator, an empty GSA field reads 0, the checksum is no field).
#include "nmea/NmeaFields.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

SatelliteInfo Sat(std::int32_t prn, std::int32_t elevation, std::int32_t azimuth, std::int32_t snr)
{
    SatelliteInfo s;
    s.prn = prn;
    s.elevation = elevation;
    s.azimuth = azimuth;
    s.snr = snr;
    return s;
}

TEST(GsvFieldsTest, MessageNumberAndSatellitesInView)
{
    struct Case {
        const wchar_t* sentence;
        std::int32_t number;
        std::int32_t inView;
    };
    const Case cases[] = {
        {L"\n$GPGSV,3,1,11,03,03,111,00*74\r", 1, 11},
        {L"\n$GPGSV,3,2,11*70\r", 2, 11},
        // The checksum is no part of the last field.
        {L"\n$GPGSV,1,1*70\r", 1, 0},
        // Missing fields: the number reads -1, the count 0.
        {L"\n$GPGSV,1\r", -1, 0},
        {L"", -1, 0},
        // A run of commas is one separator: the count moves into the number's place.
        {L"\n$GPGSV,3,,07,1\r", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.sentence)));
        EXPECT_EQ(GsvMessageNumber(c.sentence), c.number);
        EXPECT_EQ(GsvSatellitesInView(c.sentence), c.inView);
    }
}

TEST(GsvFieldsTest, SatellitesWithASignalInSentenceOrder)
{
    struct Case {
        const char* name;
        const wchar_t* sentence;
        std::vector<SatelliteInfo> expected;
    };
    const Case cases[] = {
        {"four with a signal", L"\n$GPGSV,3,1,11,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r",
         {Sat(1, 40, 83, 46), Sat(2, 17, 308, 41), Sat(12, 7, 344, 39), Sat(14, 22, 228, 45)}},
        {"one without a signal is left out", L"\n$GPGSV,1,1,03,04,40,100,00,05,50,200,35,06,60,300,0*70\r",
         {Sat(5, 50, 200, 35)}},
        {"a satellite cut short before its signal", L"\n$GPGSV,1,1,02,04,40,100,30,05,50,200*70\r",
         {Sat(4, 40, 100, 30)}},
        // An empty field moves the later ones down: the elevation becomes the PRN's neighbour.
        {"an empty field shifts the rest", L"\n$GPGSV,1,1,02,04,,100,30,05\r", {Sat(4, 100, 30, 5)}},
        {"past the fourth satellite nothing is read",
         L"\n$GPGSV,1,1,05,1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4,5,5,5,5*70\r",
         {Sat(1, 1, 1, 1), Sat(2, 2, 2, 2), Sat(3, 3, 3, 3), Sat(4, 4, 4, 4)}},
        {"no satellite fields", L"\n$GPGSV,1,1,00*79\r", {}},
        {"a negative signal is none", L"\n$GPGSV,1,1,01,07,10,20,-5\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SatelliteInfo> satellites = GsvSatellitesWithSignal(c.sentence);
        EXPECT_EQ(satellites, c.expected);
        for (const SatelliteInfo& s : satellites)
            EXPECT_EQ(s.used, 0);
    }
}

TEST(GsaFieldsTest, EmptyFieldsReadZeroAndKeepTheirPlace)
{
    EXPECT_EQ(GsaFieldValues(L"\n$GPGSA,A,3,04,05,,09*39\r"), (std::vector<std::int32_t>{0, 0, 3, 4, 5, 0, 9}));
    EXPECT_EQ(GsaFieldValues(L""), std::vector<std::int32_t>{});
}

TEST(GsaFieldsTest, UsedPrnsAreFieldsThreeToFourteen)
{
    struct Case {
        const char* name;
        const wchar_t* sentence;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"empty fields hold their place", L"\n$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r", {4, 5, 9, 12, 24}},
        // Field 15 onwards (the dilutions) is no PRN, however many PRNs come before.
        {"only twelve PRN fields", L"\n$GPGSA,A,3,1,2,3,4,5,6,7,8,9,10,11,12,13,14*00\r",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"repeats are kept", L"\n$GPGSA,A,3,7,7,0,-3,7\r", {7, 7, 7}},
        {"the checksum is no PRN", L"\n$GPGSA,A,3,8*39\r", {8}},
        {"no PRN field", L"\n$GPGSA,A,1\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GsaUsedPrns(c.sentence), c.expected);
    }
}

TEST(SentenceKindTest, EachTagAtIndexOne)
{
    struct Case {
        const wchar_t* line;
        SentenceKind kind;
    };
    const Case cases[] = {
        {L"\n$GPGSA,A,3\r", SentenceKind::Gsa}, {L"\n$GPGSV,1,1\r", SentenceKind::Gsv},
        {L"\n$GPGGA,1\r", SentenceKind::Gga},   {L"\n$GPVTG,1\r", SentenceKind::Vtg},
        {L"\n$GPRMC,1\r", SentenceKind::Rmc},   {L"$GPRMC,1\r", SentenceKind::Other},
        {L"\n$GPXXX,1\r", SentenceKind::Other}, {L"\n$GPGS", SentenceKind::Other},
        {L"\n$GP\x100GA,1\r", SentenceKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifySentence(c.line), c.kind) << ::testing::PrintToString(std::wstring(c.line));
}

TEST(CoordinateTest, DegreesAndMinutesWithTheHemisphereSign)
{
    const std::vector<std::wstring_view> north = {L"$GPGGA", L"123519", L"4807.038", L"N"};
    const std::vector<std::wstring_view> south = {L"$GPGGA", L"123519", L"4807.038", L"s"};
    const std::vector<std::wstring_view> last = {L"$GPGGA", L"123519", L"4807.038"};
    EXPECT_NEAR(SignedCoordinate(north, 2, L'S'), 48.1173, 1e-9);
    EXPECT_NEAR(SignedCoordinate(south, 2, L'S'), -48.1173, 1e-9);
    EXPECT_NEAR(SignedCoordinate(last, 2, L'S'), 48.1173, 1e-9);
    EXPECT_NEAR(ParseCoordinate(L"01131.000"), 11.516666666666667, 1e-9);
    // Far beyond any integer's range, still a finite number of degrees.
    EXPECT_TRUE(std::isfinite(ParseCoordinate(std::wstring(300, L'9'))));
}

} // namespace
