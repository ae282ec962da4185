// The simulated chip read through the project's own serial path: the port
// opened by its COM name, the reader thread decoding what the chip sends.
#include "nmea/CNmeaReader.h"
#include "platform/device/ActiveDevice.h"
#include "platform/sim/SimulatedChip.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ChipThroughSerialReaderTest : public ::testing::Test {
protected:
    void TearDown() override { SetActiveDevice(DeviceProfile{}); }
    void MapCom4(const std::string& path)
    {
        DeviceProfile profile;
        profile.deviceRoot = m_root.string(); // the sentence log goes here, not to the user's folder
        profile.portMap["COM4:"] = path;
        SetActiveDevice(profile);
    }
    TemporaryDirectory m_temporary{"kelvane-chip"};
    const std::filesystem::path m_root = m_temporary.Path();
};

TEST_F(ChipThroughSerialReaderTest, TheReaderDecodesThePacedStream)
{
    SimulatedChip chip;
    ASSERT_TRUE(chip.Start());
    MapCom4(chip.SlavePath());
    {
        CNmeaReader reader;
        ASSERT_TRUE(reader.Open(L"COM4:"));
        // A whole GSV group is stored once a full epoch has gone by.
        auto deadline = std::chrono::steady_clock::now() + 8s;
        std::vector<std::wstring> group;
        std::wstring gsa;
        while (std::chrono::steady_clock::now() < deadline) {
            reader.m_lock.Lock();
            group = reader.m_gsvSentences;
            gsa = reader.m_strGsaSentence;
            reader.m_lock.Unlock();
            if (group.size() == 3 && reader.m_dLatitude.load() != 0.0)
                break;
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(group.size(), 3u);
        EXPECT_NE(group[0].find(L"$GPGSV,3,1,11"), std::wstring::npos);
        EXPECT_NE(group[2].find(L"$GPGSV,3,3,11"), std::wstring::npos);
        EXPECT_NE(gsa.find(L"$GPGSA,A,3"), std::wstring::npos);
        // Around Tübingen, with the eight satellites of the fix.
        EXPECT_NEAR(reader.m_dLatitude.load(), 48.515, 0.02);
        EXPECT_NEAR(reader.m_dLongitude.load(), 9.065, 0.03);
        EXPECT_EQ(reader.m_nSatellitesUsed.load(), 8);
        EXPECT_GT(reader.m_dAltitude.load(), 300.0);
        EXPECT_LT(reader.m_dAltitude.load(), 400.0);
        EXPECT_TRUE(reader.Close());
    }
    // Closed and reopened by the same program, as a second start would.
    CNmeaReader again;
    EXPECT_TRUE(again.Open(L"COM4:"));
    again.Close();
}

} // namespace
