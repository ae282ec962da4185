// The sentence log file written when the reader is destroyed, in a temporary
// device root with and without its "Program Files/Wayfen" folder.
#include "nmea/CNmeaReader.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Lines received through the thread's own steps, then the reader destroyed.
void ReceiveAndDestroy(std::string_view bytes)
{
    auto reader = std::make_unique<CNmeaReader>();
    reader->ResetReaderState();
    FeedBytes(*reader, bytes);
    reader->ReleaseGroupLock();
}

std::string NumberedLines(int first, int last)
{
    std::string out;
    for (int i = first; i <= last; ++i)
        out += "\n$GPTXT,01,01,02,line " + std::to_string(i) + "*00\r";
    return out;
}

TEST(SentenceLogTest, NothingReceivedGivesAnEmptyFile)
{
    DeviceWithPort device("");
    { CNmeaReader reader; }
    ASSERT_TRUE(fs::exists(device.LogFile()));
    EXPECT_EQ(fs::file_size(device.LogFile()), 0u);
}

TEST(SentenceLogTest, ExistingFileIsReplaced)
{
    DeviceWithPort device("");
    { std::ofstream(device.LogFile()) << "an older run's lines, longer than the new ones\r\n"; }
    ReceiveAndDestroy("\n$GPTXT,1\r");
    EXPECT_EQ(ReadFileBytes(device.LogFile()), "\n$GPTXT,1\r");
}

TEST(SentenceLogTest, MissingFolderIsNotCreated)
{
    DeviceWithPort device("", /*withLogFolder=*/false);
    ReceiveAndDestroy(ChipStream({GGA_EXAMPLE}));
    EXPECT_FALSE(fs::exists(device.Root() / "Program Files"));
    EXPECT_TRUE(fs::is_empty(device.Root()));
}

TEST(SentenceLogTest, UnwritableLogIsSilentlySkipped)
{
    DeviceWithPort device("");
    // A directory where the file should be cannot be opened for writing, even by root.
    fs::create_directory(device.LogFile());
    ReceiveAndDestroy(ChipStream({GGA_EXAMPLE}));
    EXPECT_TRUE(fs::is_directory(device.LogFile()));
    EXPECT_TRUE(fs::is_empty(device.LogFile()));
}

TEST(SentenceLogTest, After1500LinesHoldsLines501To1500)
{
    DeviceWithPort device("");
    ReceiveAndDestroy(NumberedLines(1, 1500));
    std::string log = ReadFileBytes(device.LogFile());
    EXPECT_EQ(log, NumberedLines(501, 1500));
    EXPECT_EQ(log.back(), '\r');
}

// Fewer than 1001 lines: the file starts with the first, partial line, and
// holds the stream exactly up to its last carriage return, other talkers,
// unknown lines, NUL and high bytes included.
TEST(SentenceLogTest, StreamKeptExactlyUpToTheLastCarriageReturn)
{
    DeviceWithPort device("");
    std::string stream = "6.9,M,,*47\r" + ChipStream({GGA_EXAMPLE, "$GNGGA,1,2,N*00", "$GLGSV,1,1,00*65", "junk",
                                                       "$PLCS,restart", "$GPGSV,1,1,00*79"});
    stream += std::string("\n$GPTXT,\0\x01\x7f\x80\xe9\xff,end\r", 19);
    ReceiveAndDestroy(stream + "\n$GPGGA,unfinished");
    std::string log = ReadFileBytes(device.LogFile());
    EXPECT_EQ(log, stream);
    EXPECT_EQ(log.back(), '\r');
}

TEST(SentenceLogTest, OverlongLinesAreLeftOut)
{
    DeviceWithPort device("");
    std::string longest = "\n$GPTXT," + std::string(91, 'a') + "\r"; // 100 bytes: kept
    std::string tooLong = "\n$GPTXT," + std::string(92, 'b') + "\r"; // 101 bytes: dropped
    ASSERT_EQ(longest.size(), 100u);
    ASSERT_EQ(tooLong.size(), 101u);
    ReceiveAndDestroy(longest + tooLong + "\n$GPTXT,after\r");
    EXPECT_EQ(ReadFileBytes(device.LogFile()), longest + "\n$GPTXT,after\r");
}

} // namespace
