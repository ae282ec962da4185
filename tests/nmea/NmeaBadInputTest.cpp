// Bad input through the real reader over a pseudo-terminal: whatever arrives,
// no crash, nothing written past a buffer (sanitizer builds watch), no hang,
// and a good sentence afterwards is still decoded.
#include "nmea/CNmeaReader.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
// Feeds damaged, random and oversized streams to a CNmeaReader through a pseudo-terminal and
// checks that it still works afterwards. The generators and BadInputCases build the streams; the
// parameterised test writes one, follows it with a known probe, compares the decoded members, then
// closes the reader and looks at its log. A separate test closes the reader while another thread
// keeps writing and a satellite group is open. Calls to Close run on their own thread, so that the
// wait for them can be timed.
constexpr double EPS = 1e-9;

// The fixed seed repeats the same bytes on each run. With line ends, the 12 multiples of 23 from 0
// to 253 are replaced: odd ones such as 23 become CR, even ones such as 46 become LF. Together
// with the plain 13, a CR comes up 7 times in 256, or about every 37 bytes. Since 0 is a multiple
// too, that mode yields no NUL bytes.
std::string RandomBytes(std::uint32_t seed, std::size_t size, bool withLineEnds)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byteOf(0, 255);
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        int b = byteOf(random);
        // Frequent line ends make many short lines as well as a few long ones.
        if (withLineEnds && b % 23 == 0)
            out += (b & 1) ? '\r' : '\n';
        else
            out += static_cast<char>(b);
    }
    return out;
}

// Random text made of NMEA's own characters: tags, commas, digits, signs.
std::string RandomSentences(std::uint32_t seed, int count)
{
    // Besides five full tags there is one with another talker and one cut off after "$GP", so that
    // matching of the tag itself is tried too.
    static const char* const TAGS[] = {"$GPGGA", "$GPVTG", "$GPRMC", "$GPGSV", "$GPGSA", "$GNGGA", "$GP"};
    // The comma is listed three times to make empty fields frequent. The literal's closing NUL is
    // left out of the draw by the - 1 below.
    static const char PIECES[] = "0123456789,,,.-*NSEWnsew \t$";
    std::mt19937 random(seed);
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "\n";
        out += TAGS[random() % std::size(TAGS)];
        // Up to 119 characters follow the tag. With a six-character tag, LF and CR, a line reaches
        // 127 bytes, so some lines are longer than 100 bytes and many are shorter.
        std::size_t length = random() % 120;
        for (std::size_t j = 0; j < length; ++j)
            out += PIECES[random() % (sizeof PIECES - 1)];
        out += "\r";
    }
    return out;
}

// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct BadInputCase {
    const char* name;
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace. It
// keeps up to 64 KB of raw bytes out of the test output.
void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<BadInputCase> BadInputCases()
{
    // Messages 1 and 2 of a group of three; the third is never sent, so the group is still open
    // when other sentences arrive.
    std::string cutGroup = ChipStream({"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
                                       "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74"});
    // Strings with NUL bytes inside need an explicit length, as construction from a bare pointer
    // stops at the first NUL. The 300 bare CRs among the long lines stand for 300 empty lines.
    return {
        {"RandomBytes", RandomBytes(1, 64 * 1024, true)},
        {"RandomBytesFewLineEnds", RandomBytes(2, 16 * 1024, false) + "\r"},
        {"RandomSentences", RandomSentences(3, 2000)},
        {"NulBytes", std::string(500, '\0') + "\r" + ChipStream({"$GPGGA,1\0\0\0,48\0" "07.0,N"}) +
                         std::string("\n$GPRMC,\0,\0\r", 13)},
        {"OverlongLines", "\n$GPGGA," + std::string(5000, '9') + "\r\n" + std::string(99, 'x') + "\r" +
                              std::string(101, ',') + "\r" + std::string(300, '\r')},
        {"StartsMidSentence", ",0.9,545.4,M,46.9,M,,*47\r" + ChipStream({"$GPVTG,054.7"})},
        {"NonNumericFields",
         ChipStream({"$GPGGA,abc,N,N,W,W,x,yy,zz,qq,M", "$GPVTG,T,T,T,T,T,T,K,K",
                     "$GPGSV,x,y,z", "$GPGSV,99999999999999,-99999999999,1", "$GPGSA"})},
        {"HugeNumbers",
         ChipStream({"$GPGGA,1," + std::string(60, '9') + ",S," + std::string(40, '9') + ".9,W,1,99999999999,1," +
                     std::string(20, '9')})},
        {"GsvGroupCutOffByOtherSentences", cutGroup + ChipStream({GGA_EXAMPLE, "$GPGSA,A,3,04*39"}) +
                                               ChipStream({"$GPGSV,3,1,11,03,03,111,00*74", "$GPGSV,1,1,00*79"})},
    };
}

// The instantiation below registers its tests as Streams/BadInputTest, so the plain TEST further
// down can use the same suite name.
class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, ReaderKeepsGoing)
{
    TestPseudoTerminal pty;
    DeviceWithPort device(pty.SlavePath());
    auto reader = std::make_unique<CNmeaReader>();
    ASSERT_TRUE(reader->Open(L"COM4:"));
    pty.Write(GetParam().bytes);
    // A one-message group closes any group the input left open; then a good
    // sentence must still be decoded.
    const std::string probe =
        "\r" + ChipStream({"$GPGSV,1,1,00*79", "$GPGGA,1,1234.500,S,12345.000,W,1,07,0.9,-3.5,M"});
    // The probe's leading CR ends any line the input left unfinished, so its sentences start on
    // fresh lines. The members are compared only after the reader has handled it.
    ASSERT_TRUE(SendAndWaitUntilHandled(pty, *reader, probe)) << "the reader stopped handling lines";
    // 1234.500 S is 12 degrees 34.5 minutes, or -12.575; 12345.000 W is 123 degrees 45 minutes, or
    // -123.75. South and west are negative.
    EXPECT_NEAR(reader->m_dLatitude, -(12 + 34.5 / 60), EPS);
    EXPECT_NEAR(reader->m_dLongitude, -(123 + 45.0 / 60), EPS);
    EXPECT_EQ(reader->m_nSatellitesUsed, 7);
    EXPECT_NEAR(reader->m_dAltitude, -3.5, EPS);
    EXPECT_TRUE(reader->IsReading());

    auto closing = std::async(std::launch::async, [&] { return reader->Close(); });
    ASSERT_EQ(closing.wait_for(1s), std::future_status::ready) << "Close hangs";
    EXPECT_TRUE(closing.get());
    // The reader is destroyed before its log is read, so the file is no longer in use by it.
    reader.reset();
    std::string log = ReadFileBytes(device.LogFile());
    // back() on an empty string is undefined, so this must stop the test first. The CR then shows
    // that the log ends with a whole line.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\r');
}

INSTANTIATE_TEST_SUITE_P(Streams, BadInputTest, ::testing::ValuesIn(BadInputCases()),
                         [](const ::testing::TestParamInfo<BadInputCase>& p) { return std::string(p.param.name); });

// Closing while a group the chip never finishes holds the lock, with input
// still pouring in: Close returns and the lock is free.
TEST(BadInputTest, CloseWhileGarbageKeepsComing)
{
    TestPseudoTerminal pty;
    DeviceWithPort device(pty.SlavePath());
    CNmeaReader reader;
    ASSERT_TRUE(reader.Open(L"COM4:"));
    // Message 1 of 9, with the other eight never sent, leaves the group open.
    pty.Write(ChipStream({"$GPGSV,9,1,11,03,03,111,00*74"}));
    // Makes sure Close meets an open group, rather than one the reader has not yet got to.
    ASSERT_TRUE(WaitUntilGroupOpen(reader));
    // Non-blocking writes: once the reader has gone, nobody drains the queue.
    ASSERT_EQ(fcntl(pty.Master(), F_SETFL, fcntl(pty.Master(), F_GETFL) | O_NONBLOCK), 0);
    std::atomic<bool> stop{false};
    auto writer = std::async(std::launch::async, [&] {
        const std::string garbage = RandomSentences(7, 200);
        std::size_t at = 0;
        while (!stop) {
            // A write may take only part of the text. The next one goes on from there, and
            // reaching the end wraps to 0, so the stream has no gaps. A full queue gives -1, and
            // the loop sleeps 1 ms and tries again.
            ssize_t written = write(pty.Master(), garbage.data() + at, garbage.size() - at);
            if (written > 0)
                at = (at + static_cast<std::size_t>(written)) % garbage.size();
            else
                std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(50ms);
    auto closing = std::async(std::launch::async, [&] { return reader.Close(); });
    bool closed = closing.wait_for(1s) == std::future_status::ready;
    // Must come before the ASSERT: a return with stop still false would wait for ever in the
    // destructor of the writer's future, because its loop would never end.
    stop = true;
    writer.wait();
    ASSERT_TRUE(closed) << "Close hangs";
    EXPECT_TRUE(LockIsFree(reader));
}

} // namespace
