// The reader with its thread on a real pseudo-terminal: open and close, the
// port name rule, the GSV group lock as the receiver sees it, a pulled cable.
#include "nmea/CNmeaReader.h"
#include "nmea/CSerialPort.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
// Decoded values go through arithmetic such as 48 + 7.038 / 60 = 48.1173, so they are compared
// within this tolerance and not bit for bit.
constexpr double EPS = 1e-9;

class ReaderThreadTest : public ::testing::Test {
protected:
    // Order matters: the device needs the terminal's slave path, and members are destroyed in
    // reverse, so the reader closes and writes its log while the device's temporary folder still
    // exists.
    TestPseudoTerminal pty;
    DeviceWithPort device{pty.SlavePath()};
    std::unique_ptr<CNmeaReader> reader = std::make_unique<CNmeaReader>();
};

TEST_F(ReaderThreadTest, PortNameGetsItsColon)
{
    struct NameCase {
        const wchar_t* name;
        bool opens;
    };
    // The device maps only the key "COM4:", so L"COM4" opens only if the colon is added on the
    // way. COM6 has no mapping, and Close must return true even after a refused Open.
    const NameCase cases[] = {{L"COM4", true}, {L"COM4:", true}, {L"COM6", false}, {L"", false}};
    for (const NameCase& c : cases) {
        EXPECT_EQ(reader->Open(c.name), c.opens) << ::testing::PrintToString(c.name);
        EXPECT_EQ(g_serialPort.IsOpen(), c.opens);
        EXPECT_TRUE(reader->Close());
        EXPECT_FALSE(g_serialPort.IsOpen());
    }
}

TEST_F(ReaderThreadTest, DecodesFromThePortAndCloseZeroes)
{
    ASSERT_TRUE(reader->Open(L"COM4:"));
    EXPECT_TRUE(reader->IsReading());
    pty.Write(ChipStream({GGA_EXAMPLE, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"}));
    // The VTG line is sent last and lines are handled in order, so a speed of 10.2 shows that the
    // GGA line before it has been decoded too.
    ASSERT_TRUE(WaitFor([&] { return reader->m_dSpeedKmh == 10.2; }));
    EXPECT_NEAR(reader->m_dLatitude, GGA_EXAMPLE_LATITUDE, EPS);
    EXPECT_NEAR(reader->m_dLongitude, GGA_EXAMPLE_LONGITUDE, EPS);
    EXPECT_EQ(reader->m_nSatellitesUsed, 8);
    EXPECT_NEAR(reader->m_dAltitude, 545.4, EPS);
    EXPECT_NEAR(reader->m_dHeading, 54.7, EPS);

    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->IsReading());
    EXPECT_FALSE(g_serialPort.IsOpen());
    // Exact comparison is meant here: Close must reset the readings to zero, not leave a stale or
    // nearly zero value.
    EXPECT_EQ(reader->m_dLatitude, 0.0);
    EXPECT_EQ(reader->m_dLongitude, 0.0);
    EXPECT_EQ(reader->m_nSatellitesUsed, 0);
    EXPECT_EQ(reader->m_dAltitude, 0.0);
    EXPECT_EQ(reader->m_dSpeedKmh, 0.0);
    EXPECT_EQ(reader->m_dHeading, 0.0);
    EXPECT_TRUE(reader->Close()) << "closing again is harmless";
}

TEST_F(ReaderThreadTest, ReopenStartsAFreshThread)
{
    const char* rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    ASSERT_TRUE(reader->Open(L"COM4"));
    // Waiting for the marker sentence behind the RMC is what gives the next check its meaning.
    // Without it, a heading of 54.7 could merely mean that the RMC, which carries 84.4, had not
    // been reached yet.
    ASSERT_TRUE(SendAndWaitUntilHandled(pty, *reader, ChipStream({"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48", rmc})));
    EXPECT_NEAR(reader->m_dHeading, 54.7, EPS) << "RMC after VTG is ignored";
    ASSERT_TRUE(reader->Close());

    // The restarted thread has seen no VTG yet, so RMC counts again.
    ASSERT_TRUE(reader->Open(L"COM4"));
    pty.Write(ChipStream({rmc}));
    ASSERT_TRUE(WaitFor([&] { return reader->m_dHeading == 84.4; }));
    // RMC gives speed in knots, so 022.4 becomes 22.4 * 1.85325 = 41.5128 km/h.
    EXPECT_NEAR(reader->m_dSpeedKmh, 22.4 * 1.85325, EPS);
}

// Reads a thread's nice value from its stat entry in /proc. The thread name may itself contain
// spaces or parentheses, so the text is cut after the last ')' before it is split at blanks.
int NiceOfThread(const std::string& tid)
{
    std::ifstream stat("/proc/self/task/" + tid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the parenthesised name: state is field 3, nice field 19.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    // Each pass overwrites the field, so after 17 reads, counted 3 to 19, the nice value is what
    // remains.
    for (int i = 3; i <= 19; ++i)
        rest >> field;
    return std::stoi(field);
}

TEST_F(ReaderThreadTest, ThreadRunsBelowNormalPriority)
{
    // On Linux each thread has its own nice value, and a higher number means a lower priority. The
    // test thread's value is the baseline for the scan.
    int own = getpriority(PRIO_PROCESS, 0);
    ASSERT_TRUE(reader->Open(L"COM4:"));
    // Polled because the new thread may lower its priority only after Open has returned.
    bool lowered = WaitFor(
        [&] {
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                if (NiceOfThread(task.path().filename().string()) > own)
                    return true;
            }
            return false;
        },
        2s);
    // 19 is the highest nice value, so when the test itself runs there no thread can exceed it and
    // the check passes.
    EXPECT_TRUE(lowered || own >= 19) << "no thread runs at a higher nice value than " << own;
}

// The receiver copies the stored sentences under m_lock: a copy attempted in
// the middle of a group waits, and then sees the whole group.
TEST_F(ReaderThreadTest, CopyDuringAGroupWaitsForTheWholeGroup)
{
    ASSERT_TRUE(reader->Open(L"COM4:"));
    pty.Write(ChipStream({"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
                          "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74"}));
    // Two of the three announced sentences have been sent, so the group stays open and the reader
    // keeps m_lock until the third arrives.
    ASSERT_TRUE(WaitUntilGroupOpen(*reader));
    // The copy blocks on its own thread, leaving this one free to send the sentence that ends the
    // wait.
    auto copy = std::async(std::launch::async, [&] {
        reader->m_lock.Lock();
        std::vector<std::wstring> sentences = reader->m_gsvSentences;
        reader->m_lock.Unlock();
        return sentences;
    });
    // A timeout is the wanted result: a copy that is ready within 300 ms got the lock in
    // mid-group.
    EXPECT_EQ(copy.wait_for(300ms), std::future_status::timeout) << "the copy did not wait for the group";
    pty.Write(ChipStream({"$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,,36,,,*76"}));
    ASSERT_EQ(copy.wait_for(5s), std::future_status::ready);
    std::vector<std::wstring> sentences = copy.get();
    ASSERT_EQ(sentences.size(), 3u);
    // Empty fields are stored as 0, so "244,,36,,,*76" becomes "244,0,36,0,0,*76", while the
    // checksum text stays as received.
    EXPECT_EQ(sentences[2], L"\n$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,0,36,0,0,*76\r");
    EXPECT_TRUE(LockIsFree(*reader));
}

TEST_F(ReaderThreadTest, CloseDuringAnUnfinishedGroupReleasesTheLock)
{
    ASSERT_TRUE(reader->Open(L"COM4:"));
    pty.Write(ChipStream({"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"}) + "\n");
    ASSERT_TRUE(WaitUntilGroupOpen(*reader));
    // Close runs on a second thread so that the wait for it can be limited to one second.
    auto closing = std::async(std::launch::async, [&] { return reader->Close(); });
    ASSERT_EQ(closing.wait_for(1s), std::future_status::ready) << "Close hangs";
    EXPECT_TRUE(closing.get());
    EXPECT_TRUE(LockIsFree(*reader));
}

// A pulled cable in the middle of a sentence (and of a GSV group) ends the
// thread quietly: readings stay, the lock is free, Close still works.
TEST_F(ReaderThreadTest, PulledCableMidSentenceEndsTheThreadQuietly)
{
    ASSERT_TRUE(reader->Open(L"COM4:"));
    pty.Write(ChipStream({GGA_EXAMPLE, "$GPGSV,2,1,08,01,40,083,46*75"}) + "\n$GPGGA,123520,49");
    // The open group also proves that the GGA before it was handled, so its readings can be
    // checked after the cable is pulled.
    ASSERT_TRUE(WaitUntilGroupOpen(*reader));
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return !reader->IsReading(); }, 1s)) << "the thread did not end";
    EXPECT_NEAR(reader->m_dLatitude, GGA_EXAMPLE_LATITUDE, EPS);
    EXPECT_NEAR(reader->m_dAltitude, 545.4, EPS);
    EXPECT_TRUE(LockIsFree(*reader));
    // The end of the thread does not close the port; that is left to Close or the destructor.
    EXPECT_TRUE(g_serialPort.IsOpen());

    reader.reset(); // closes, joins, writes the log
    EXPECT_FALSE(g_serialPort.IsOpen());
    std::string log = ReadFileBytes(device.LogFile());
    EXPECT_EQ(log, "\n" + std::string(GGA_EXAMPLE) + "\r\n$GPGSV,2,1,08,01,40,083,46*75\r")
        << "the unfinished last line is not logged";
}

TEST_F(ReaderThreadTest, DestructionWritesEveryLineReadBeforeIt)
{
    ASSERT_TRUE(reader->Open(L"COM4:"));
    std::string stream;
    // Numbering the lines makes a lost, repeated or reordered one show up in the comparison.
    for (int i = 0; i < 300; ++i)
        stream += "\n$GPTXT,01,01,02," + std::to_string(i) + "\r";
    ASSERT_TRUE(SendAndWaitUntilHandled(pty, *reader, stream));
    reader.reset();
    std::string log = ReadFileBytes(device.LogFile());
    EXPECT_EQ(log.substr(0, stream.size()), stream);
    // Behind the 300 lines comes the marker sentence. Its number depends on earlier calls, so only
    // its start is compared; rfind with position 0 is a starts-with test.
    EXPECT_EQ(log.substr(stream.size()).rfind("\n$GPGSA,SYNC,", 0), 0u);
}

TEST_F(ReaderThreadTest, PortInUseIsRefusedAndLeftClosed)
{
    CSerialPort holder;
    // A separate port object occupies COM4: first. The reader must then fail without leaving
    // g_serialPort open, and succeed once the holder has let go.
    ASSERT_TRUE(holder.Open(L"COM4:"));
    EXPECT_FALSE(reader->Open(L"COM4:"));
    EXPECT_FALSE(reader->IsReading());
    EXPECT_FALSE(g_serialPort.IsOpen());
    holder.Close();
    EXPECT_TRUE(reader->Open(L"COM4:"));
}

} // namespace
