// Recordings of the simulated stream for replay.
#include "platform/sim/NmeaGenerator.h"
#include "platform/sim/NmeaRecording.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes recordings into a temporary directory and reads them back. The content must match, byte
// for byte, what a generator given the same start time and second argument returns over as many
// NextEpoch calls. A second write to the same path must replace the first, and a path in a
// directory that does not exist must make the writer return false.
class NmeaRecordingTest : public ::testing::Test {
protected:
    TemporaryDirectory m_temporary{"kelvane-rec"};
    // Initialised from m_temporary, so it must stay declared after it.
    const std::filesystem::path m_dir = m_temporary.Path();
};

TEST_F(NmeaRecordingTest, HoldsExactlyTheEpochsTheChipSends)
{
    std::filesystem::path file = m_dir / "drive.nmea";
    ASSERT_TRUE(WriteNmeaRecording(file, 1797902400, 6, 25));
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();

    NmeaGenerator generator(1797902400, 6);
    std::string expected;
    for (int i = 0; i < 25; ++i)
        expected += generator.NextEpoch();
    EXPECT_EQ(content.str(), expected);
}

TEST_F(NmeaRecordingTest, ReplacesAnOlderRecordingAndReportsFailure)
{
    std::filesystem::path file = m_dir / "drive.nmea";
    ASSERT_TRUE(WriteNmeaRecording(file, 1797902400, 6, 20));
    ASSERT_TRUE(WriteNmeaRecording(file, 1797902400, 6, 2));
    // Two epochs over twenty: a file that kept the tail of the longer recording would not shrink.
    EXPECT_LT(std::filesystem::file_size(file), 1000u);

    EXPECT_FALSE(WriteNmeaRecording(m_dir / "missing" / "drive.nmea", 1797902400, 6, 2));
}

} // namespace
