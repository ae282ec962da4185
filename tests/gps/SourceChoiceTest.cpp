// The receiver picks its source once, from the handset's serial number.
#include "gps/CDeviceIdentity.h"
#include "tests/gps/ReceiverTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SourceChoiceTest, OnlyTheModelPrefixAtTheStartSelectsTheSerialSource)
{
    struct SourceCase {
        std::string serialNumber; // empty: no telephony line
        bool serialMode;
    };
    const SourceCase cases[] = {
        {"351695012345678", true},
        {"35169501", true},
        {"135169501234567", false},
        {"3516950", false},
        {"351695112345678", false},
        {"", false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.serialNumber);
        // The identity strings outlive a query; start each case without them.
        g_strSerialNumber.clear();
        TestDevice device(c.serialNumber);
        CGpsReceiver receiver;
        EXPECT_EQ(receiver.m_bSerialMode, c.serialMode);
        EXPECT_EQ(receiver.m_hGpsDevice, nullptr);
    }
    g_strSerialNumber.clear();
}

} // namespace
