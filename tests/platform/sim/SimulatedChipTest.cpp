// The simulated chip on a real pseudo-terminal: a reader opening the slave gets
// whole epochs, and the writer never hangs on a reader that is slow or absent.
#include "platform/sim/SimulatedChip.h"
#include "tests/platform/sim/SentenceCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class SlaveReader {
public:
    explicit SlaveReader(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~SlaveReader()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }

    // Reads until `count` complete GGA-to-VTG epochs have arrived, or the time is up.
    // Returns the sentences of those epochs, starting at the first GGA.
    std::vector<CheckedSentence> ReadEpochs(int count, std::chrono::milliseconds limit)
    {
        ReadUntil([&] { return static_cast<int>(CompleteEpochs(count).size()) >= count * 7; }, limit);
        return CompleteEpochs(count);
    }

    // Reads until the stream holds `count` whole epochs in a row anywhere, after
    // whatever an overrun cut short; true when found within the limit.
    bool ReadUntilWholeRun(int count, std::chrono::milliseconds limit)
    {
        return ReadUntil([&] { return HasWholeRun(count); }, limit);
    }

    // Reads until `size` bytes have arrived or the time is up; what arrived.
    const std::string& ReadBytes(std::size_t size, std::chrono::milliseconds limit)
    {
        ReadUntil([&] { return m_text.size() >= size; }, limit);
        return m_text;
    }

private:
    // Appends what the terminal delivers until `done` holds or the limit
    // passes; whether it held at the end.
    template <typename Done>
    bool ReadUntil(Done done, std::chrono::milliseconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done())
                return true;
            pollfd fd{m_fd, POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                char buffer[4096];
                ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n > 0)
                    m_text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return done();
    }

    bool HasWholeRun(int count) const
    {
        static const char* const EPOCH_ORDER[] = {"$GPGGA", "$GPGSA", "$GPGSV", "$GPGSV", "$GPGSV", "$GPRMC", "$GPVTG"};
        std::size_t last = m_text.rfind("\r\n");
        if (last == std::string::npos)
            return false;
        std::vector<CheckedSentence> all = SplitSentences(m_text.substr(0, last + 2));
        int run = 0;
        for (const CheckedSentence& sentence : all) {
            bool fits = sentence.checksumValid && !sentence.fields.empty() && sentence.fields[0] == EPOCH_ORDER[run % 7];
            if (!fits)
                run = (sentence.checksumValid && !sentence.fields.empty() && sentence.fields[0] == EPOCH_ORDER[0]) ? 1 : 0;
            else if (++run == count * 7)
                return true;
        }
        return false;
    }

    std::vector<CheckedSentence> CompleteEpochs(int count) const
    {
        std::size_t first = m_text.find("$GPGGA");
        std::size_t last = m_text.rfind("\r\n");
        if (first == std::string::npos || last == std::string::npos || last < first)
            return {};
        std::vector<CheckedSentence> all = SplitSentences(m_text.substr(first, last + 2 - first));
        std::vector<CheckedSentence> out;
        int vtgs = 0;
        for (const CheckedSentence& s : all) {
            out.push_back(s);
            if (!s.fields.empty() && s.fields[0] == "$GPVTG" && ++vtgs == count)
                break;
        }
        return vtgs == count ? out : std::vector<CheckedSentence>{};
    }

    int m_fd;
    std::string m_text;
};

void ExpectWholeEpochs(const std::vector<CheckedSentence>& sentences, int count)
{
    const std::vector<std::string> order{"$GPGGA", "$GPGSA", "$GPGSV", "$GPGSV", "$GPGSV", "$GPRMC", "$GPVTG"};
    ASSERT_EQ(sentences.size(), static_cast<std::size_t>(count) * 7);
    int previousTime = -1;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        ASSERT_FALSE(sentences[i].fields.empty()) << sentences[i].text;
        EXPECT_EQ(sentences[i].fields[0], order[i % 7]) << sentences[i].text;
        EXPECT_TRUE(sentences[i].checksumValid) << sentences[i].text;
        if (i % 7 == 0) {
            // hhmmss of consecutive epochs one second apart
            const std::string& t = sentences[i].fields.at(1);
            int seconds = std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(2, 2)) * 60 + std::stoi(t.substr(4, 2));
            if (previousTime >= 0) {
                EXPECT_EQ(seconds, (previousTime + 1) % 86400) << t;
            }
            previousTime = seconds;
        }
    }
}

// Stop on another thread: it must come back within a bound whatever the reader does.
bool StopsWithin(SimulatedChip& chip, std::chrono::milliseconds limit)
{
    auto stopped = std::async(std::launch::async, [&chip] { chip.Stop(); });
    return stopped.wait_for(limit) == std::future_status::ready;
}

TEST(SimulatedChipTest, UnpacedStreamArrivesAsWholeEpochs)
{
    SimulatedChip::Options options;
    options.paced = false;
    options.startUnixTime = 1797897600;
    SimulatedChip chip(options);
    ASSERT_TRUE(chip.Start());
    ASSERT_FALSE(chip.SlavePath().empty());
    SlaveReader reader(chip.SlavePath());
    ASSERT_TRUE(reader.IsOpen());
    std::vector<CheckedSentence> sentences = reader.ReadEpochs(5, 10s);
    ExpectWholeEpochs(sentences, 5);
    ASSERT_FALSE(sentences.empty());
    EXPECT_EQ(sentences[0].fields.at(1), "000000.00"); // nothing lost before the reader opened
    EXPECT_TRUE(StopsWithin(chip, 2s));
}

// A replayed recording: the source's epochs go out in order, one a second when
// paced, and the chip finishes when the source ends.
TEST(SimulatedChipTest, EpochsFromASourceGoOutInOrderUntilItEnds)
{
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        std::vector<std::string> epochs = {"$GPGGA,100000,1*00\r\n$GPGSA,A*00\r\n", "$GPGGA,100001,1*00\r\n"};
        // A recording of a fast receiver: more than a 4800-baud line carries in a second.
        epochs.push_back("$GPTXT," + std::string(600, 'x') + "\r\n");
        std::size_t next = 0;
        std::string expected;
        for (const std::string& epoch : epochs)
            expected += epoch;
        SimulatedChip::Options options;
        options.paced = paced;
        options.epochs = [&]() -> std::optional<std::string> {
            if (next == epochs.size())
                return std::nullopt;
            return epochs[next++];
        };
        SimulatedChip chip(options);
        ASSERT_TRUE(chip.Start());
        SlaveReader reader(chip.SlavePath());
        ASSERT_TRUE(reader.IsOpen());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(reader.ReadBytes(expected.size(), 10s), expected);
        for (int i = 0; i < 100 && !chip.Finished(); ++i)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(chip.Finished());
        EXPECT_EQ(chip.EpochsWritten(), epochs.size());
        if (paced) {
            // Three epochs start on three seconds; the long one still fits in its own.
            EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);
            EXPECT_EQ(chip.BytesDiscarded(), 0u);
        }
        EXPECT_TRUE(StopsWithin(chip, 2s));
    }
}

TEST(SimulatedChipTest, PacedStreamCarriesTheCurrentTime)
{
    SimulatedChip chip;
    ASSERT_TRUE(chip.Start());
    SlaveReader reader(chip.SlavePath());
    ASSERT_TRUE(reader.IsOpen());
    std::vector<CheckedSentence> sentences = reader.ReadEpochs(2, 6s);
    ExpectWholeEpochs(sentences, 2);
    ASSERT_FALSE(sentences.empty());
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int wallSeconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now).count() % 86400);
    const std::string& t = sentences[7].fields.at(1);
    int stamped = std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(2, 2)) * 60 + std::stoi(t.substr(4, 2));
    int apart = std::abs(wallSeconds - stamped);
    EXPECT_LE(std::min(apart, 86400 - apart), 2) << t;
    EXPECT_TRUE(StopsWithin(chip, 2s));
}

TEST(SimulatedChipTest, StopsPromptlyWhenNobodyReads)
{
    for (bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        SimulatedChip::Options options;
        options.paced = paced;
        SimulatedChip chip(options);
        ASSERT_TRUE(chip.Start());
        // Unpaced, this fills the terminal and leaves the writer waiting for room.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(StopsWithin(chip, 2s));
        EXPECT_TRUE(chip.SlavePath().empty());
    }
}

TEST(SimulatedChipTest, AFullTerminalLosesOldDataAndTheStreamGoesOn)
{
    SimulatedChip::Options options;
    options.secondLengthMs = 2; // simulated seconds run fast to fill the terminal
    options.bytesPerSecond = 100000;
    SimulatedChip chip(options);
    ASSERT_TRUE(chip.Start());
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (chip.Overruns() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(chip.Overruns(), 0u);

    std::uint64_t before = chip.EpochsWritten();
    SlaveReader reader(chip.SlavePath());
    ASSERT_TRUE(reader.IsOpen());
    // More overruns may cut sentences while this reads; whole epochs still follow.
    EXPECT_TRUE(reader.ReadUntilWholeRun(3, 10s));
    // The writer is still at work after the overrun.
    deadline = std::chrono::steady_clock::now() + 10s;
    while (chip.EpochsWritten() < before + 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(chip.EpochsWritten(), before + 10);
    EXPECT_TRUE(StopsWithin(chip, 2s));
}

TEST(SimulatedChipTest, StartsTwiceAndStopsTwiceHarmlessly)
{
    SimulatedChip chip;
    ASSERT_TRUE(chip.Start());
    std::string path = chip.SlavePath();
    EXPECT_TRUE(chip.Start());
    EXPECT_EQ(chip.SlavePath(), path);
    chip.Stop();
    chip.Stop();
    EXPECT_TRUE(chip.SlavePath().empty());
}

TEST(SimulatedChipTest, AReaderThatLockedThePortDoesNotLockOutTheNext)
{
    // A serial reader locks the port and makes it exclusive. On a pseudo-terminal
    // the exclusivity would outlive it and refuse every later open (but root's).
    SimulatedChip chip;
    ASSERT_TRUE(chip.Start());
    int exclusive = 0;
    {
        int fd = open(chip.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
        // Held: it stays exclusive across the chip's epochs.
        std::this_thread::sleep_for(1500ms);
        ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
        close(fd);
    }
    auto deadline = std::chrono::steady_clock::now() + 5s;
    bool released = false;
    while (!released && std::chrono::steady_clock::now() < deadline) {
        int fd = open(chip.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            released = ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive == 0;
            close(fd);
        }
        if (!released)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(released);
    EXPECT_TRUE(StopsWithin(chip, 2s));
}

} // namespace
