// Recordings of the simulated stream for replay.
#include "platform/sim/CNmeaGenerator.h"
#include "platform/sim/NmeaRecording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes recordings into a fresh temporary folder and compares them byte for byte with a generator
// built from the same start and seed. The fixture makes the folder before each test and removes it
// with its contents afterwards.
class NmeaRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-rec-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be writable and holds the real
        // folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(NmeaRecordingTest, HoldsExactlyTheEpochsTheChipSends)
{
    std::filesystem::path file = m_dir / "drive.nmea";
    ASSERT_TRUE(WriteNmeaRecording(file, 1797902400, 6, 25));
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();

    CNmeaGenerator generator(1797902400, 6);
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
    // The size bound shows that the shorter recording replaced the longer one instead of being
    // added to it.
    EXPECT_LT(std::filesystem::file_size(file), 1000u);

    EXPECT_FALSE(WriteNmeaRecording(m_dir / "missing" / "drive.nmea", 1797902400, 6, 2));
}

} // namespace
