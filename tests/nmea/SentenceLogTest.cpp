// The sentence log file written when the reader is destroyed, in a temporary
// device root with and without its "Program Files/Wayfen" folder.
#include "nmea/CNmeaReader.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(SentenceLogTest, NothingReceivedLeavesTheEarlierLogAsItIs)
{
    DeviceWithPort device("");
    const std::string earlier = "\n$GPGGA,an earlier capture\r";
    { std::ofstream(device.LogFile()) << earlier; }
    { CNmeaReader reader; }
    EXPECT_EQ(ReadFileBytes(device.LogFile()), earlier);
}

// What stands in the folder besides the log: a write leaves no file of its own behind.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SentenceLogTest, TheLogIsPrivateToTheUser)
{
    DeviceWithPort device("");
    const mode_t oldMask = umask(022);
    ReceiveAndDestroy("\n$GPTXT,1\r");
    umask(oldMask);
    struct stat info {};
    ASSERT_EQ(stat(device.LogFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A link planted at the log's name (by whoever could write the folder) is replaced by
// the log itself: its target, existing or not, is never written.
TEST(SentenceLogTest, ALinkAtTheLogsNameIsReplacedNotWrittenThrough)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case c : {Case{"a link to a file", true}, Case{"a dangling link", false}}) {
        SCOPED_TRACE(c.name);
        DeviceWithPort device("");
        const fs::path target = device.Root() / "victim.txt";
        if (c.targetExists) {
            std::ofstream(target) << "not the log's\n";
        }
        fs::create_symlink(target, device.LogFile());
        ReceiveAndDestroy("\n$GPTXT,1\r");
        EXPECT_FALSE(fs::is_symlink(device.LogFile()));
        EXPECT_EQ(ReadFileBytes(device.LogFile()), "\n$GPTXT,1\r");
        if (c.targetExists)
            EXPECT_EQ(ReadFileBytes(target), "not the log's\n");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        EXPECT_EQ(FolderNames(device.LogFile().parent_path()), std::vector<std::string>{"GPSdata.txt"});
    }
}

// A device that fills up while the log is written: the child process may write only
// `limit` bytes to any file (writes beyond fail with EFBIG, as on a full disk). The
// earlier log stays whole and the unfinished new one is removed.
TEST(SentenceLogTest, AFailedWriteKeepsTheEarlierLogAndLeavesNoPart)
{
    DeviceWithPort device("");
    const std::string earlier = NumberedLines(1, 10);
    { std::ofstream(device.LogFile(), std::ios::binary) << earlier; }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 4096;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        ReceiveAndDestroy(NumberedLines(1, 1000)); // about 33 KB
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(device.LogFile()), earlier);
    EXPECT_EQ(FolderNames(device.LogFile().parent_path()), std::vector<std::string>{"GPSdata.txt"});

    // The same write with room enough replaces it.
    ReceiveAndDestroy(NumberedLines(1, 1000));
    EXPECT_EQ(ReadFileBytes(device.LogFile()), NumberedLines(1, 1000));
}

// A writer killed between writing its temporary log and renaming it leaves that file
// (the whole capture, 0600) behind; the next writer of the log removes such files, and
// nothing else.
TEST(SentenceLogTest, TheNextWriterRemovesTemporaryLogsThatKilledWritersLeft)
{
    DeviceWithPort device("");
    const fs::path folder = device.LogFile().parent_path();
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"GPSdata.txt.Ab3dE9", true}, // what mkostemp makes
        {"GPSdata.txt.000000", true},
        {"GPSdata.txt.zzzzzz", true},
        {"GPSdata.txt.Ab3dE", false}, // not its pattern
        {"GPSdata.txt.Ab3dE9x", false},
        {"GPSdata.txt.Ab-dE9", false},
        {"GPSdata.txt.Ab3dE\xc3\xa9", false},
        {"GPSdata.txt.old", false},
        {"GPSdata.txtAb3dE9", false},
        {"GPSdata.tx.Ab3dE9", false},
        {"other.txt.Ab3dE9", false}, // another file's
    };
    for (const Case& c : cases)
        std::ofstream(folder / c.name) << "\n$GPGGA,a killed writer's capture\r";
    fs::create_directory(folder / "GPSdata.txt.Dir123"); // a folder is not ours
    const fs::path outside = device.Root() / "kept.txt";
    std::ofstream(outside) << "not the log's\n";
    fs::create_symlink(outside, folder / "GPSdata.txt.Link12"); // nor a link, nor its target

    ReceiveAndDestroy("\n$GPTXT,1\r");
    EXPECT_EQ(ReadFileBytes(device.LogFile()), "\n$GPTXT,1\r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed);
    }
    EXPECT_TRUE(fs::is_directory(folder / "GPSdata.txt.Dir123"));
    EXPECT_TRUE(fs::is_symlink(folder / "GPSdata.txt.Link12"));
    EXPECT_EQ(ReadFileBytes(outside), "not the log's\n");
}

// Writers killed at any moment of their writes: after one more write no temporary
// log is left, and the log is one writer's whole.
TEST(SentenceLogTest, AfterWritersKilledMidWriteTheNextLeavesNoTemporary)
{
    DeviceWithPort device("");
    const fs::path folder = device.LogFile().parent_path();
    const std::string lines = NumberedLines(1, 1000);
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                ReceiveAndDestroy(lines);
        }
        usleep(static_cast<useconds_t>(3000 + kill * 500));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ReceiveAndDestroy(lines);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"GPSdata.txt"});
    EXPECT_EQ(ReadFileBytes(device.LogFile()), lines);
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

TEST(SentenceLogTest, AnUnwritableLogIsSkippedWithANotice)
{
    DeviceWithPort device("");
    // A directory where the file should be cannot be opened for writing, even by root.
    fs::create_directory(device.LogFile());
    ReceiveAndDestroy(ChipStream({GGA_EXAMPLE}));
    EXPECT_TRUE(fs::is_directory(device.LogFile()));
    EXPECT_TRUE(fs::is_empty(device.LogFile()));
    EXPECT_EQ(FolderNames(device.LogFile().parent_path()), std::vector<std::string>{"GPSdata.txt"});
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
