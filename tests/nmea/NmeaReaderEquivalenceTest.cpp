// The reader decodes each line straight from its bytes; the reference
// (tests/support/NmeaReferenceReader.h) widens, fills, splits and trims every
// line first. Over every line of every real capture, over lines made to hit
// the rules' corners, and however the bytes are cut into blocks, both must
// give the same readings bit for bit, the same stored sentences and log.
#include "core/TextFields.h"
#include "nmea/CNmeaReader.h"
#include "nmea/NmeaFields.h"
#include "tests/nmea/NmeaTestDevice.h"
#include "tests/nmea/NmeaTestStreams.h"
#include "tests/support/Captures.h"
#include "tests/support/NmeaReferenceReader.h"
#include "tests/support/SerialCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How the bytes reach the reader: one HandleByte each, or blocks of a given
// size handed on line by line through HandleBytes, as the thread does.
constexpr std::size_t BYTE_BY_BYTE = 0;
constexpr std::size_t FEEDS[] = {BYTE_BY_BYTE, 1, 5, 64, 256, 100000};

std::string FeedName(std::size_t block)
{
    return block == BYTE_BY_BYTE ? "byte by byte" : "blocks of " + std::to_string(block);
}

// Feeds the stream to a fresh reader and the reference alike, comparing them
// after every step that can end a line; returns the first difference, with
// the line it followed.
std::string FirstDifference(std::string_view stream, std::size_t block)
{
    CNmeaReader reader;
    reader.ResetReaderState();
    NmeaReferenceReader expected;
    std::string difference;
    const auto compare = [&](std::string_view fed) {
        if (difference.empty() && !(difference = DifferencesFrom(reader, expected, LogCheck::Newest)).empty())
            difference += "after '" + std::string(fed) + "'";
    };
    if (block == BYTE_BY_BYTE) {
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < stream.size() && difference.empty(); ++i) {
            reader.HandleByte(static_cast<std::uint8_t>(stream[i]));
            expected.HandleByte(static_cast<std::uint8_t>(stream[i]));
            if (stream[i] == '\r') {
                compare(stream.substr(lineStart, i + 1 - lineStart));
                lineStart = i + 1;
            }
        }
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
        for (std::size_t at = 0; at < stream.size() && difference.empty(); at += block) {
            const std::size_t count = std::min(block, stream.size() - at);
            for (std::size_t used = 0; used < count && difference.empty();) {
                const std::size_t taken = reader.HandleBytes(bytes + at + used, count - used);
                if (taken == 0 || taken > count - used)
                    return "HandleBytes took " + std::to_string(taken) + " of " + std::to_string(count - used);
                expected.HandleBytes(stream.substr(at + used, taken));
                compare(stream.substr(at + used, taken));
                used += taken;
            }
        }
    }
    if (difference.empty())
        difference = DifferencesFrom(reader, expected, LogCheck::Whole);
    reader.ReleaseGroupLock();
    return difference;
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

std::vector<std::filesystem::path> CaptureFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(CapturesFolder())) {
        if (entry.path().extension() == ".log")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each capture as a serial receiver sends it and as the raw file (comment
// lines, LF-only endings and all), then all of them joined into one stream,
// which also runs the log past its 1000 lines.
TEST(ReaderEquivalenceTest, EveryLineOfEveryCapture)
{
    SKIP_WITHOUT_CAPTURES();
    const std::vector<std::filesystem::path> files = CaptureFiles();
    ASSERT_FALSE(files.empty());
    std::string joined;
    for (const std::filesystem::path& file : files) {
        const std::string serial = CaptureAsSerialStream(file.string());
        joined += serial;
        for (std::size_t block : FEEDS) {
            EXPECT_EQ(FirstDifference(serial, block), "") << file.filename() << ", " << FeedName(block);
            EXPECT_EQ(FirstDifference(FileBytes(file), block), "") << file.filename() << " raw, " << FeedName(block);
        }
    }
    ASSERT_GT(std::count(joined.begin(), joined.end(), '\r'), 1000);
    for (std::size_t block : FEEDS)
        EXPECT_EQ(FirstDifference(joined, block), "") << "all captures, " << FeedName(block);
}

// Lines at the corners of the rules, each as the chip sends it ("\n" before,
// "\r" after) unless it brings its own framing.
const std::string TRICKY_LINES[] = {
    // Fields of every sentence the reader decodes or stores, whole and cut short.
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGGA,123519,4807.038,s,01131.000,w,1,08,0.9,-545.4,M,46.9,M,,*47",
    "$GPGGA,123519,4807.038,",
    "$GPGGA,123519,4807.038",
    "$GPGGA,,,,,,,05,,123.4",
    "$GPGGA,,,,,,,,,,,,,,",
    "$GPGGA,123519,4807.038, S ,01131.000,\tW,1, 08 ,0.9,  ,M",
    "$GPGGA,1,2,SS,4,X,-3,+7,8,--5.5.5,M",
    "$GPGGA,1,48a07.0x38,N,0113b1.000,E,1,0x8,0.9,5q45.4,M",
    "$GPGGA,1,9999999999999999999999999999999999999999.99999999999999999999,N,1,E,99999999999,-99999999999",
    "$GPGGA,1,.5,N,5.,E, -2,\v3\f,1,- 7",
    "$GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,5*45.4,M",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
    "$GPVTG,,T,,M,,N,,K*4E",
    "$GPVTG,054.7",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPRMC,123519,V,,,,,,,230394,,*6A",
    "$GPRMC,123519,,4807.038",
    "$GPRMC,123519, a ,1,N,1,E,1.5,2.5",
    "$GPRMC,1,\x80\xff,1,N,1,E,\xb5" "1.5,2\xe9.5",
    "$GPRMC,1,\xe1,1",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
    "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74",
    "$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,,36,,,*76",
    "$GPGSV,1,1,00*79",
    "$GPGSV,,,",
    "$GPGSV,2",
    "$GPGSV, 2 ,\t2\r",
    "$GPGSV,2,1,08,01,40,083,46*75",
    "$GPGSV,2,2,08,02,17,308,41*76",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSA,A,1,,,,,,,,,,,,,,,*1E",
    "$GPGSA,",
    "$GPGSA",
    // Tags the reader does not take.
    "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M",
    "$GPGGX,1,2,3",
    "$GPGG",
    "$gpgga,1,4807.038,N",
    "",
    "$",
};

// Lines that bring their own framing: zero bytes, a "$" elsewhere than at
// index 1, commas before the tag, lines at and past the buffer's 100 bytes.
std::vector<std::string> FramedTrickyLines()
{
    using namespace std::string_literals; // zero bytes inside the literals
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    std::vector<std::string> lines = {
        gga + "\r",
        "\n\n" + gga + "\r",
        ",$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M\r",
        ",$GPGSA,,,04,,05\r",
        "\r",
        "\n\r",
        "\n$GPGGA,123519,4807.038,N,01131.\0" "000,E,1,08\r"s,
        "\n$GPGGA,123519,4807.038,N,\0,01131.000,E,1,08\r"s,
        "\n$GPGSA,A,3,,\0,,,05\r"s,
        "\n$GPGSV,3,1,,\0\r"s,
        "\n$GP\0GA,1,2\r"s,
        "\n$GPRMC,1,\0A\r"s,
        "\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47$GPGSA,A,3\r",
        "\n$GPGGA,1,2\r\n\r\n\r\r\r",
    };
    const std::string head = "\n$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,";
    for (std::size_t total : {99u, 100u, 101u, 102u, 250u})
        lines.push_back(head + std::string(total - head.size() - 1, '7') + "\r");
    lines.push_back(std::string(300, ',') + "\r");
    return lines;
}

std::string TrickyStream()
{
    std::string stream;
    for (const std::string& line : TRICKY_LINES)
        stream += "\n" + line + "\r";
    for (const std::string& line : FramedTrickyLines())
        stream += line;
    return stream;
}

TEST(ReaderEquivalenceTest, LinesAtTheCornersOfTheRules)
{
    const std::string stream = TrickyStream();
    for (std::size_t block : FEEDS)
        EXPECT_EQ(FirstDifference(stream, block), "") << FeedName(block);
    // Each line on its own as well, so none rides on the state the others left.
    for (const std::string& line : TRICKY_LINES)
        EXPECT_EQ(FirstDifference("\n" + line + "\r", 7), "") << line;
    for (const std::string& line : FramedTrickyLines())
        EXPECT_EQ(FirstDifference(line, 7), "") << line;
}

// The order of GSV, GSA and the fix sentences decides what is held and
// stored: groups cut off, a GSA inside a group, groups past nine messages,
// VTG arriving after RMC. Every order of a small set, block by block.
TEST(ReaderEquivalenceTest, EveryOrderOfASmallSetOfSentences)
{
    std::vector<std::string> set = {
        "$GPGSV,2,1,08,01,40,083,46*75", "$GPGSV,2,2,08,02,17,308,41*76",
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
        "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48", "$GPGSV,1,1,00*79",
    };
    std::sort(set.begin(), set.end());
    do {
        std::string stream;
        for (const std::string& line : set)
            stream += "\n" + line + "\r";
        ASSERT_EQ(FirstDifference(stream, 64), "") << stream;
    } while (std::next_permutation(set.begin(), set.end()));
}

TEST(ReaderEquivalenceTest, ASmallLogKeepsItsNewestLines)
{
    for (std::int32_t capacity : {0, 1, 3}) {
        CNmeaReader reader;
        reader.m_nLogCapacity = capacity;
        reader.ResetReaderState();
        NmeaReferenceReader expected;
        expected.logCapacity = static_cast<std::size_t>(capacity);
        const std::string stream = TrickyStream();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
        for (std::size_t used = 0; used < stream.size();) {
            const std::size_t taken = reader.HandleBytes(bytes + used, stream.size() - used);
            expected.HandleBytes(std::string_view(stream).substr(used, taken));
            used += taken;
            ASSERT_EQ(DifferencesFrom(reader, expected), "") << "capacity " << capacity;
        }
        reader.ReleaseGroupLock();
    }
}

TEST(FilledFieldsTest, TheFilledLinesFieldsWithoutFillingIt)
{
    struct Case {
        std::string text;
        std::vector<std::string_view> fields;
    };
    const Case cases[] = {
        {"", {}},
        {",", {}},
        {",,", {"0"}},
        {",,x", {"0", "x"}},
        {"a,,b", {"a", "0", "b"}},
        {"a,", {"a"}},
        {"a,,", {"a", "0"}},
        {"a,,,b", {"a", "0", "0", "b"}},
        {" , \t", {"", ""}},
        {"\n$GPGGA,1, 2 ,\r", {"$GPGGA", "1", "2", ""}},
        {",$GPGSA,,,04", {"$GPGSA", "0", "0", "04"}},
        {"\n$GPVTG,054.7,T*48\r", {"$GPVTG", "054.7", "T*48"}},
    };
    for (const Case& c : cases) {
        std::string_view fields[8];
        const std::size_t count = FilledFields(c.text, fields);
        EXPECT_EQ(std::vector<std::string_view>(fields, fields + count), c.fields) << c.text;
    }
}

// However many fields are asked for, on every line the tests above feed:
// the same fields as filling, splitting and trimming the widened line.
TEST(FilledFieldsTest, AgreesWithFillingSplittingAndTrimming)
{
    std::vector<std::string> lines(std::begin(TRICKY_LINES), std::end(TRICKY_LINES));
    for (const std::string& line : FramedTrickyLines())
        lines.push_back(line.substr(0, line.find('\0')));
    if (CapturesPresent()) {
        for (const std::filesystem::path& file : CaptureFiles()) {
            std::istringstream in(CaptureAsSerialStream(file.string()));
            for (std::string line; std::getline(in, line, '\r');)
                lines.push_back(line.substr(0, line.find('\0')) + "\r");
        }
    }
    std::wstring filled;
    std::vector<std::wstring_view> wideFields;
    for (const std::string& line : lines) {
        const std::wstring wide = BytesToWide(line);
        EXPECT_EQ(ClassifySentence(std::string_view(line)), ClassifySentence(wide)) << line;
        FillEmptyFields(wide, filled);
        std::wstring filledFromBytes;
        FillEmptyFields(std::string_view(line), filledFromBytes);
        EXPECT_EQ(filledFromBytes, filled) << line;
        for (std::size_t most = 0; most <= 12; ++most) {
            SplitLikeWcstok(filled, L',', wideFields, most);
            std::string_view fields[12];
            const std::size_t count = FilledFields(line, std::span(fields, most));
            ASSERT_EQ(count, wideFields.size()) << line << ", " << most << " fields";
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_EQ(BytesToWide(fields[k]), TrimFieldSpace(wideFields[k])) << line << ", field " << k;
                const std::wstring_view wideField = TrimFieldSpace(wideFields[k]);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(ParseDecimal(fields[k])),
                          std::bit_cast<std::uint64_t>(ParseDecimal(wideField)))
                    << line << ", field " << k;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(ParseCoordinate(fields[k])),
                          std::bit_cast<std::uint64_t>(ParseCoordinate(wideField)))
                    << line << ", field " << k;
            }
        }
    }
}

// The filled wide text's fields, each trimmed, as bytes.
std::vector<std::string> WideFilledFields(const std::string& text)
{
    std::wstring filled;
    FillEmptyFields(BytesToWide(text), filled);
    std::vector<std::string> fields;
    for (std::wstring_view field : SplitLikeWcstok(filled, L','))
        fields.push_back(WideToBytes(TrimFieldSpace(field)));
    return fields;
}

// Every text of commas and one other character up to 17 long, and of commas,
// letters and spaces up to 10, so every run of commas and spaces at every
// place around the eight-byte steps: the bytes filled as the widened text is,
// and their fields found as the filled wide text splits.
TEST(FilledFieldsTest, BytesMatchWideTextOnEveryShortText)
{
    struct Alphabet {
        std::string symbols;
        std::size_t longest;
    };
    const Alphabet alphabets[] = {{",a", 17}, {", a", 10}};
    std::wstring wide;
    std::wstring fromBytes;
    std::string text;
    std::string_view fields[20];
    for (const Alphabet& alphabet : alphabets) {
        const std::size_t base = alphabet.symbols.size();
        for (std::size_t length = 0; length <= alphabet.longest; ++length) {
            std::size_t patterns = 1;
            for (std::size_t k = 0; k < length; ++k)
                patterns *= base;
            for (std::size_t pattern = 0; pattern < patterns; ++pattern) {
                text.clear();
                for (std::size_t k = 0, rest = pattern; k < length; ++k, rest /= base)
                    text.push_back(alphabet.symbols[rest % base]);
                FillEmptyFields(BytesToWide(text), wide);
                FillEmptyFields(std::string_view(text), fromBytes);
                ASSERT_EQ(fromBytes, wide) << "'" << text << "'";
                const std::size_t count = FilledFields(text, fields);
                ASSERT_EQ(std::vector<std::string>(fields, fields + count), WideFilledFields(text)) << "'" << text << "'";
            }
        }
    }
}

// HandleBytes stops at the first carriage return; over-long lines are
// dropped whole whether their bytes come in one call or many.
TEST(HandleBytesTest, TakesUpToTheFirstCarriageReturn)
{
    struct Case {
        std::string bytes;
        std::size_t taken;
        std::uint64_t linesEnded;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"\n$GPGGA", 7, 0},
        {"\r", 1, 1},
        {"\n$GPTXT,1\r\n$GPTXT,2\r", 10, 1},
        {std::string(150, 'x'), 150, 0},
        {std::string(150, 'x') + "\rab", 151, 1},
    };
    for (const Case& c : cases) {
        CNmeaReader reader;
        reader.ResetReaderState();
        EXPECT_EQ(reader.HandleBytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.taken)
            << c.bytes;
        EXPECT_EQ(reader.m_nLinesEnded.load(), c.linesEnded) << c.bytes;
    }
}

TEST(HandleBytesTest, LineOfTheBuffersSizeKeptOneMoreDropped)
{
    for (std::size_t split : {1u, 50u, 99u, 100u, 101u}) {
        for (std::size_t length : {100u, 101u}) {
            const std::string line = "\n$GPTXT," + std::string(length - 9, '7') + "\r";
            CNmeaReader reader;
            reader.ResetReaderState();
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
            const std::size_t first = std::min(split, line.size());
            EXPECT_EQ(reader.HandleBytes(bytes, first), first);
            EXPECT_EQ(reader.HandleBytes(bytes + first, line.size() - first), line.size() - first);
            EXPECT_EQ(reader.m_nLinesEnded.load(), 1u);
            EXPECT_EQ(reader.m_sentenceLog.size(), length == 100 ? 1u : 0u) << "split " << split << " length " << length;
            // The next line starts clean.
            const std::string next = "\n$GPTXT,1\r";
            reader.HandleBytes(reinterpret_cast<const std::uint8_t*>(next.data()), next.size());
            ASSERT_FALSE(reader.m_sentenceLog.empty());
            EXPECT_EQ(reader.m_sentenceLog.back(), L"\n$GPTXT,1\r");
        }
    }
}

// The real thread (block reads handed on line by line) over the whole joined
// stream written into a pseudo-terminal: the state it ends in is the
// reference's for the same bytes.
TEST(ReaderEquivalenceTest, TheThreadOverAllCapturesEndsAsTheReference)
{
    SKIP_WITHOUT_CAPTURES();
    std::string stream;
    for (const std::filesystem::path& file : CaptureFiles())
        stream += CaptureAsSerialStream(file.string());
    TestPseudoTerminal pty;
    DeviceWithPort device(pty.SlavePath());
    auto reader = std::make_unique<CNmeaReader>();
    ASSERT_TRUE(reader->Open(L"COM4:"));
    NmeaReferenceReader expected;
    expected.HandleBytes(stream);
    pty.Write(stream);
    // The count is published after each line is handled, and nothing more
    // comes: once it is reached the thread writes nothing more, so its state
    // can be read (m_lock may stay held by a group the stream left open).
    ASSERT_TRUE(WaitFor([&] { return reader->m_nLinesEnded.load() >= expected.linesEnded; }));
    EXPECT_EQ(DifferencesFrom(*reader, expected), "");
}

} // namespace
