#include "platform/sim/NmeaReplay.h"
#include "platform/sim/NmeaReplayFile.h"
#include "tests/support/Captures.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitInPieces(const std::string& bytes, std::size_t piece, NmeaLineSplitter* splitter)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter->Feed(std::string_view(bytes).substr(at, piece), &lines);
    splitter->Finish(&lines);
    return lines;
}

std::vector<std::string> Epochs(const std::vector<std::string>& lines)
{
    NmeaEpochGrouper grouper;
    std::vector<std::string> epochs;
    for (const std::string& line : lines) {
        if (auto epoch = grouper.Add(line))
            epochs.push_back(*epoch);
    }
    if (auto epoch = grouper.Finish())
        epochs.push_back(*epoch);
    return epochs;
}

} // namespace

TEST(NmeaLineSplitter, EveryLineEndAndAnyPieceSizeGiveTheSameLines)
{
    // A CR at the end of one piece and its LF at the start of the next is one end.
    const std::string text = "$A,1\r\n$B,2\n$C,3\r$D,4\r\n\n$E,5";
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
        NmeaLineSplitter splitter;
        EXPECT_EQ(SplitInPieces(text, piece, &splitter),
                  (std::vector<std::string>{"$A,1", "$B,2", "$C,3", "$D,4", "", "$E,5"}))
            << "pieces of " << piece;
        EXPECT_EQ(splitter.CrLfEnds(), 2u);
        EXPECT_EQ(splitter.LfEnds(), 2u);
        EXPECT_EQ(splitter.BareCrEnds(), 1u);
    }
    NmeaLineSplitter trailingCr;
    EXPECT_EQ(SplitInPieces("$A\r", 1, &trailingCr), std::vector<std::string>{"$A"});
    EXPECT_EQ(trailingCr.BareCrEnds(), 1u);
}

TEST(NmeaLineSplitter, AnOverlongLineIsDroppedWholeAndTheNextKept)
{
    NmeaLineSplitter splitter;
    const std::string text = std::string(NmeaLineSplitter::MAX_LINE + 1, 'x') + "\r\n$GPGGA,1\r\n";
    EXPECT_EQ(SplitInPieces(text, 100, &splitter), std::vector<std::string>{"$GPGGA,1"});
    EXPECT_EQ(splitter.LongLinesDropped(), 1u);
}

TEST(SentenceTime, TheTimeFieldOfEachTimedSentence)
{
    EXPECT_EQ(SentenceTime("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"), "123519");
    EXPECT_EQ(SentenceTime("$GNRMC,171926.00,A,4404.14063,N*76"), "171926.00");
    EXPECT_EQ(SentenceTime("$GPGLL,2638.1726,N,08011.3892,W,030129.000,A,A*47"), "030129.000");
    EXPECT_EQ(SentenceTime("$GPZDA,201530.00,04,07,2002,00,00*60"), "201530.00");
    EXPECT_EQ(SentenceTime("$GPGSV,3,1,11,08,75,303,44*76"), "");
    EXPECT_EQ(SentenceTime("$GPGGA,,,,*47"), "");
    EXPECT_EQ(SentenceTime("$GPGGA"), "");
    EXPECT_EQ(SentenceTime("garbage"), "");
}

TEST(NmeaEpochGrouper, AnEpochEndsBeforeTheNextSentenceWithAnotherTime)
{
    const std::vector<std::string> lines = {
        "# a comment",  "$GPGSV,1,1,00*79",   "$GPGGA,100000,1*00", "$GPGSA,A,3*00", "$GPRMC,100000,A*00",
        "$GPVTG,1*00",  "",                   "$GPGGA,100001,1*00", "$GPRMC,100001,A*00",
        "$GPGGA,100003,1*00",
    };
    EXPECT_EQ(Epochs(lines), (std::vector<std::string>{
                                 "$GPGSV,1,1,00*79\r\n$GPGGA,100000,1*00\r\n$GPGSA,A,3*00\r\n$GPRMC,100000,A*00\r\n"
                                 "$GPVTG,1*00\r\n",
                                 "$GPGGA,100001,1*00\r\n$GPRMC,100001,A*00\r\n",
                                 "$GPGGA,100003,1*00\r\n",
                             }));
    // Without times (no fix yet), a repeated timed type starts the next epoch.
    EXPECT_EQ(Epochs({"$GPGGA,,,*00", "$GPGSA,A,1*00", "$GPGGA,,,*00", "$GPGSA,A,1*00"}),
              (std::vector<std::string>{"$GPGGA,,,*00\r\n$GPGSA,A,1*00\r\n", "$GPGGA,,,*00\r\n$GPGSA,A,1*00\r\n"}));
    EXPECT_TRUE(Epochs({"# only", ""}).empty());
}

// A long run of lines without times (junk before a recording) is played in epochs of
// bounded size, not gathered into one as large as the run.
TEST(NmeaEpochGrouper, LinesWithoutTimesAreCutIntoEpochsOfBoundedSize)
{
    std::vector<std::string> lines(3 * NmeaEpochGrouper::MAX_EPOCH / 1000, std::string(998, 'j'));
    lines.push_back("$GPGGA,100000,1*00");
    lines.push_back("$GPGGA,100001,1*00");
    std::string all;
    for (const std::string& line : lines)
        all += line + "\r\n";
    const std::vector<std::string> epochs = Epochs(lines);
    ASSERT_GE(epochs.size(), 4u);
    std::string joined;
    for (const std::string& epoch : epochs) {
        EXPECT_LE(epoch.size(), NmeaEpochGrouper::MAX_EPOCH);
        joined += epoch;
    }
    EXPECT_EQ(joined, all) << "every line played once, in order";
    EXPECT_EQ(epochs.back(), "$GPGGA,100001,1*00\r\n");
}

TEST(NmeaStreamCheck, SaysWhyNothingWouldBeDecoded)
{
    struct Case {
        std::vector<std::string> lines;
        bool afterLineFeed;
        const char* why; // expected within the answer; empty: something decodes
    };
    const std::string longGga = "$GPGGA," + std::string(100, '1');
    const Case cases[] = {
        {{"", "$GPGGA,1", "$GPRMC,1"}, true, ""},
        {{"hello", "world"}, true, "no NMEA 0183 sentence"},
        {{"", "$GNGGA,1", "$GNRMC,1", "$GLGSV,1"}, true, "another talker ($GNGGA, $GNRMC, $GLGSV)"},
        {{"", "$GNGGA,1"}, true, "read through gpsd"},
        {{"", "$GPGGA,1", "$GPRMC,1"}, false, "bare CR"},
        {{"", longGga}, true, "longer than the serial reader's line"},
        {{"$GPGGA,1"}, false, "first line"},
        {{"", "$GPTXT,01", "$GPGLL,1"}, true, "none of its sentences is one the serial handset model reads"},
    };
    for (const Case& c : cases) {
        NmeaStreamCheck check;
        for (const std::string& line : c.lines)
            check.Add(line, c.afterLineFeed && &line != &c.lines.front());
        EXPECT_NE(check.WhyNothingDecodes().find(c.why), std::string::npos)
            << c.lines.back() << ": " << check.WhyNothingDecodes();
        EXPECT_EQ(check.WhyNothingDecodes().empty(), std::string(c.why).empty()) << c.lines.back();
    }
    // A mixed receiver decodes its $GP sentences and names the others.
    NmeaStreamCheck mixed;
    mixed.Add("", false);
    mixed.Add("$GPGSV,3,1,12", true);
    mixed.Add("$GNRMC,1", true);
    EXPECT_EQ(mixed.Decodable(), 1u);
    EXPECT_EQ(mixed.OtherTalkers(), "$GNRMC");
    EXPECT_NE(mixed.OtherTalkersNote().find("read through gpsd"), std::string::npos);
    EXPECT_EQ(NmeaStreamCheck().OtherTalkersNote(), "");
}

class NmeaReplayFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        return m_temporary.WriteFile(name, bytes).string();
    }
    TemporaryDirectory m_temporary{"kelvane-replay-test"};
};

TEST_F(NmeaReplayFileTest, PlaysTheEpochsOnceOrInALoop)
{
    const std::string file = Write("log.txt", "$GPGGA,100000,1\n$GPGSA,A\n$GPGGA,100001,1\n");
    NmeaReplayFile once;
    std::string error;
    ASSERT_TRUE(once.Open(file, false, &error)) << error;
    EXPECT_EQ(once.NextEpoch(), "$GPGGA,100000,1\r\n$GPGSA,A\r\n");
    EXPECT_EQ(once.NextEpoch(), "$GPGGA,100001,1\r\n");
    EXPECT_EQ(once.NextEpoch(), std::nullopt);
    EXPECT_EQ(once.NextEpoch(), std::nullopt);

    NmeaReplayFile looped;
    ASSERT_TRUE(looped.Open(file, true, &error)) << error;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(looped.NextEpoch(), "$GPGGA,100000,1\r\n$GPGSA,A\r\n") << round;
        EXPECT_EQ(looped.NextEpoch(), "$GPGGA,100001,1\r\n") << round;
    }
}

// A path that is no regular file is refused at once, a FIFO without a writer
// included (waiting in its open would hang the program that replays it), and told
// apart from a regular file that holds no recording.
TEST_F(NmeaReplayFileTest, RefusesWhatIsNoRecording)
{
    const std::string fifo = (m_temporary.Path() / "fifo.nmea").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool notAFile;
        const char* error;
    };
    const Case cases[] = {
        {m_temporary.Path().string(), true, "is a directory"},
        {"/dev/zero", true, "is not a regular file"},
        {fifo, true, "fifo.nmea: is not a regular file"},
        {(m_temporary.Path() / "missing").string(), true, "No such file"},
        {Write("empty.txt", ""), false, "no NMEA 0183 sentence"},
        {Write("binary.bin", std::string(5000, '\x01')), false, "no NMEA 0183 sentence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NmeaReplayFile replay;
        std::string error;
        EXPECT_FALSE(replay.Open(c.path, true, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(replay.NotAFile(), c.notAFile);
        EXPECT_EQ(replay.NextEpoch(), std::nullopt);
    }
}

// Whatever comes before the first sentence, a MiB of it or more, is no reason to
// refuse a recording: it plays what the file holds, and its check, which notes rest
// on, reaches a MiB past the first sentence and says how far it went.
TEST_F(NmeaReplayFileTest, PlaysARecordingWhoseFirstMiBHoldsNoSentence)
{
    constexpr std::size_t MIB = 1024 * 1024;
    const std::string epochs = "$GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                               "$GPRMC,100000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                               "$GPGGA,100001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    std::string junkLines; // text lines, none a sentence
    while (junkLines.size() <= MIB)
        junkLines += "junk before the capture " + std::to_string(junkLines.size()) + "\r\n";
    const std::string binary(MIB + 3000, '\x01'); // one line, far too long to be a sentence
    std::string longCapture; // sentences from the start, longer than a MiB
    while (longCapture.size() <= 2 * MIB)
        longCapture += epochs;
    struct Case {
        const char* name;
        std::string bytes;
        const char* checked; // CheckedPart()
        const char* why;     // within WhyNothingDecodes(), or empty when some decode
    };
    const Case cases[] = {
        {"junk lines, then sentences", junkLines + epochs, "it", ""},
        {"binary, then sentences", binary + "\r\n" + epochs, "it", ""},
        {"junk, then sentences for a MiB more", junkLines + longCapture, "its first MiB of sentences", ""},
        {"junk, then another talker", junkLines + "$GNGGA,100000,4807.038,N*59\r\n", "it", "another talker ($GNGGA)"},
        {"a capture longer than a MiB", longCapture, "its first MiB", ""},
        {"a short capture", epochs, "it", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaReplayFile replay;
        std::string error;
        ASSERT_TRUE(replay.Open(Write("case.nmea", c.bytes), false, &error)) << error;
        EXPECT_EQ(replay.CheckedPart(), c.checked);
        if (*c.why == '\0')
            EXPECT_EQ(replay.Check().WhyNothingDecodes(), "");
        else
            EXPECT_NE(replay.Check().WhyNothingDecodes().find(c.why), std::string::npos)
                << replay.Check().WhyNothingDecodes();
        // Every sentence of the file is played, after whatever came before it.
        std::string played;
        while (auto epoch = replay.NextEpoch())
            played += *epoch;
        const std::size_t first = c.bytes.find('$');
        const std::string firstSentence = c.bytes.substr(first, c.bytes.find("\r\n", first) - first);
        EXPECT_NE(played.find(firstSentence + "\r\n"), std::string::npos) << firstSentence;
        EXPECT_EQ(played.substr(played.size() - 40), c.bytes.substr(c.bytes.size() - 40));
    }

    // None anywhere, in a file longer than what is checked past a first sentence:
    // read to its end before it is refused, so the reason holds for all of it.
    NmeaReplayFile junk;
    std::string error;
    EXPECT_FALSE(junk.Open(Write("junk.nmea", junkLines + junkLines + "no $ at the start\r\n"), false, &error));
    EXPECT_FALSE(junk.NotAFile());
    EXPECT_NE(error.find("no NMEA 0183 sentence (a line starting with '$') in it"), std::string::npos) << error;
}

TEST_F(NmeaReplayFileTest, ChecksTheRecordingForTheSerialPath)
{
    SKIP_WITHOUT_CAPTURES();
    NmeaReplayFile replay;
    std::string error;
    ASSERT_TRUE(replay.Open(CapturePath("neo-m8n.log"), false, &error)) << error;
    EXPECT_NE(replay.Check().OtherTalkers().find("$GNRMC"), std::string::npos) << replay.Check().OtherTalkers();
    int epochs = 0;
    while (auto epoch = replay.NextEpoch()) {
        EXPECT_EQ(epoch->find("# "), std::string::npos) << "comment lines are not played";
        EXPECT_EQ(epoch->substr(epoch->size() - 2), "\r\n");
        ++epochs;
    }
    EXPECT_GT(epochs, 5);
}
