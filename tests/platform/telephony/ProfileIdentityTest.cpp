// The identity query end to end through the telephony service, with the line
// devices the active device profile describes.
#include "gps/CDeviceIdentity.h"
#include "platform/device/ActiveDevice.h"

#include <gtest/gtest.h>

namespace {

// Sets an active device profile, runs the identity query and checks the global strings it leaves
// behind. Profile and strings outlive a test, so both are put back in TearDown, and SetUp clears
// the strings as well.
class ProfileIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStrings(); }
    void TearDown() override
    {
        SetActiveDevice(DeviceProfile{});
        ResetStrings();
    }
    static void ResetStrings()
    {
        g_strManufacturer.clear();
        g_strModel.clear();
        g_strRevision.clear();
        g_strSerialNumber.clear();
        g_strSubscriberNumber.clear();
    }
    // Leaves the global strings alone, so a test can switch profiles between two queries and see
    // what the second one changed.
    static void UseProfile(IdentitySource source, DeviceIdentityStrings identity = {})
    {
        DeviceProfile profile;
        profile.identitySource = source;
        profile.identity = std::move(identity);
        SetActiveDevice(profile);
    }
};

TEST_F(ProfileIdentityTest, ProfileStringsAreReadThroughTheCellularLine)
{
    // The profile holds UTF-8: the two bytes c3 a9 must arrive as the single character U+00E9.
    UseProfile(IdentitySource::Profile, {"Acme", "X1 \xc3\xa9", "1.0", "351695012345678", "+15550100"});
    CDeviceIdentity identity;
    EXPECT_EQ(g_pszTapiAppName, L"Tessulo");
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
    EXPECT_EQ(g_strModel, L"X1 \u00e9");
    EXPECT_EQ(g_strRevision, L"1.0");
    EXPECT_EQ(g_strSubscriberNumber, L"+15550100");
}

TEST_F(ProfileIdentityTest, EmptyProfileStringsAreAbsentNotMissing)
{
    UseProfile(IdentitySource::Profile, {"Acme", "", "", "351695012345678", ""});
    // Absent strings do not make the query fail; it returns true and leaves them empty.
    EXPECT_TRUE(QueryLineGeneralInfo());
    EXPECT_EQ(g_strSerialNumber, L"351695012345678");
    EXPECT_EQ(g_strModel, L"");
}

TEST_F(ProfileIdentityTest, NoTelephonyGivesAnEmptySerialNumber)
{
    UseProfile(IdentitySource::None);
    EXPECT_FALSE(QueryLineGeneralInfo());
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"");
}

TEST_F(ProfileIdentityTest, AFailedQueryKeepsTheEarlierStrings)
{
    UseProfile(IdentitySource::Profile, {"Acme", "X1", "1.0", "351695012345678", ""});
    ASSERT_TRUE(QueryLineGeneralInfo());
    // With no source the next query fails, and it must do so without clearing what the first one
    // stored.
    UseProfile(IdentitySource::None);
    EXPECT_FALSE(QueryLineGeneralInfo());
    EXPECT_EQ(g_strSerialNumber, L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
}

} // namespace
