// The identity query's algorithm against a scripted telephony service: which
// line it picks, what it copies, the sizes it asks with, and that every path
// out of it closes what it opened.
#include "gps/CDeviceIdentity.h"
#include "tests/support/FakeTelephony.h"
#include "platform/telephony/LineRecords.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Step = FakeTelephony::Step;

// The string lengths matter to other tests: the name takes 13 characters plus a terminator, 14 × 2
// = 28 bytes, and the five identity strings are counted the same way in
// TheSecondReadUsesExactlyTheNeededSize. Changing one of them here means changing the expected
// sizes there.
FakeTelephony::Line CellularLine(std::wstring serial = L"351695012345678")
{
    FakeTelephony::Line line;
    line.name = L"Cellular Line";
    line.manufacturer = L"Acme";
    line.model = L"X1";
    line.revision = L"1.0";
    line.serialNumber = std::move(serial);
    line.subscriberNumber = L"+15550100";
    return line;
}

// Carries a serial number of zeros, so a query that wrongly took this line would show the zeros
// instead of an empty or expected serial number.
FakeTelephony::Line NamedLine(std::wstring name)
{
    FakeTelephony::Line line = CellularLine(L"000000000000000");
    line.name = std::move(name);
    return line;
}

// The query leaves its results in global strings, which outlive a test. They are cleared before
// and after each test, and the application name is set up front because tests that call
// QueryLineGeneralInfo directly have no CDeviceIdentity to fill it in.
class DeviceIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetStrings(L"");
        g_pszTapiAppName = L"Tessulo";
    }
    void TearDown() override { SetStrings(L""); }

    static void SetStrings(const std::wstring& value)
    {
        g_strManufacturer = g_strModel = g_strRevision = g_strSerialNumber = g_strSubscriberNumber = value;
    }
    // Nothing the query opened may be left open, whichever way it ended.
    void ExpectAllClosed()
    {
        EXPECT_EQ(m_fake.OpenApplications(), 0u);
        EXPECT_EQ(m_fake.OpenLines(), 0u);
        // Only opens that returned 0 are counted, since a failed open leaves nothing to close.
        // Comparing for equality catches a line closed twice as well as one never closed.
        std::vector<FakeTelephony::Call> opens = m_fake.CallsOf(Step::Open);
        long opened = std::count_if(opens.begin(), opens.end(), [](const auto& c) { return c.result == 0; });
        EXPECT_EQ(m_fake.CallCount(Step::Close), opened);
    }

    FakeTelephony m_fake;
    // Declared after m_fake because it is built from it. Members are destroyed in reverse order,
    // so the scope ends while the fake still exists.
    ScopedTelephony m_scope{m_fake};
};

TEST_F(DeviceIdentityTest, ReadsTheStringsOfTheCellularLine)
{
    // The cellular line is device 1, so the query has to pass over device 0 and open the index it
    // found, not simply the first device.
    m_fake.lines = {NamedLine(L"Bluetooth"), CellularLine()};
    // Undoes the name given by SetUp, so the check after construction shows that the constructor
    // supplies it.
    g_pszTapiAppName.clear();
    CDeviceIdentity identity;
    EXPECT_EQ(g_pszTapiAppName, L"Tessulo");
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
    EXPECT_EQ(g_strModel, L"X1");
    EXPECT_EQ(g_strRevision, L"1.0");
    EXPECT_EQ(g_strSubscriberNumber, L"+15550100");
    // Construction and GetSerialNumber each run one whole session.
    EXPECT_EQ(m_fake.CallCount(Step::InitializeEx), 2);
    EXPECT_EQ(m_fake.CallCount(Step::Shutdown), 2);
    EXPECT_EQ(m_fake.CallCount(Step::Close), 2);
    ExpectAllClosed();
}

TEST_F(DeviceIdentityTest, CallsTheServiceWithTheExpectedArguments)
{
    m_fake.lines = {CellularLine()};
    ASSERT_TRUE(QueryLineGeneralInfo());

    std::vector<FakeTelephony::Call> init = m_fake.CallsOf(Step::InitializeEx);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].appName, L"Tessulo");
    EXPECT_EQ(init[0].apiVersion, 0x20000u);
    EXPECT_EQ(init[0].totalSize, 24u);
    EXPECT_EQ(init[0].options, 2u);

    std::vector<FakeTelephony::Call> negotiate = m_fake.CallsOf(Step::NegotiateAPIVersion);
    ASSERT_EQ(negotiate.size(), 1u);
    // Low and high are the same, so the query accepts exactly one interface version and not a
    // range. The extension version below is negotiated the same way.
    EXPECT_EQ(negotiate[0].low, 0x20000u);
    EXPECT_EQ(negotiate[0].high, 0x20000u);

    std::vector<FakeTelephony::Call> caps = m_fake.CallsOf(Step::GetDevCaps);
    // One device costs two reads: the first offers only the fixed part and learns the needed size,
    // the second offers that size. The general information further down follows the same pattern.
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0].totalSize, 292u);
    EXPECT_EQ(caps[0].apiVersion, 0x20000u);
    EXPECT_EQ(caps[0].extVersion, 0u);
    EXPECT_EQ(caps[1].totalSize, 292u + 28u); // "Cellular Line" and its terminator

    std::vector<FakeTelephony::Call> open = m_fake.CallsOf(Step::Open);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].apiVersion, 0x20000u);
    EXPECT_EQ(open[0].extVersion, 0u);
    EXPECT_EQ(open[0].privileges, 4u);
    EXPECT_EQ(open[0].mediaModes, 0x14u);

    std::vector<FakeTelephony::Call> ext = m_fake.CallsOf(Step::NegotiateExtVersion);
    ASSERT_EQ(ext.size(), 1u);
    EXPECT_EQ(ext[0].low, 0x10000u);
    EXPECT_EQ(ext[0].high, 0x10000u);

    std::vector<FakeTelephony::Call> info = m_fake.CallsOf(Step::GetGeneralInfo);
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].totalSize, 52u);
    ExpectAllClosed();
}

TEST_F(DeviceIdentityTest, OnlyTheExactLineNameMatches)
{
    // Near misses in letter case, in leading and trailing blanks, as a prefix, as a longer name
    // and as no name at all. A comparison that folds case, trims or stops early would accept at
    // least one of them.
    const wchar_t* names[] = {L"cellular line", L"Cellular line", L"CELLULAR LINE", L"Cellular Line ",
                              L" Cellular Line", L"Cellular", L"", L"Cellular Line 2"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        // A fresh service for each name, so that the call counts below start from zero.
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        fake.lines = {NamedLine(name)};
        SetStrings(L"");
        CDeviceIdentity identity;
        EXPECT_EQ(identity.GetSerialNumber(), L"");
        EXPECT_EQ(fake.CallCount(Step::Open), 0);
        // One shutdown for the constructor's session and one for GetSerialNumber's: finding no
        // line still has to end the session.
        EXPECT_EQ(fake.CallCount(Step::Shutdown), 2);
        EXPECT_EQ(fake.OpenApplications(), 0u);
    }
}

TEST_F(DeviceIdentityTest, NoCellularLineLeavesTheSerialNumberEmpty)
{
    m_fake.lines = {NamedLine(L"Bluetooth"), NamedLine(L"Infrared")};
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"");
    EXPECT_EQ(m_fake.CallCount(Step::Open), 0);

    m_fake.lines.clear(); // no line devices at all
    EXPECT_FALSE(QueryLineGeneralInfo());
    ExpectAllClosed();
}

TEST_F(DeviceIdentityTest, FindLineDeviceReturnsTheLastMatch)
{
    // Matches sit at indexes 0 and 2, with another name after the second, so the search must run
    // to the end and remember its latest match. Stopping at the first would give 0, and the query
    // at the end would then read 111 instead of 333.
    m_fake.lines = {CellularLine(L"111"), NamedLine(L"Other"), CellularLine(L"333"), NamedLine(L"Other")};
    HLINEAPP app = 0;
    std::uint32_t devices = 0, version = 0x20000;
    LINEINITIALIZEEXPARAMS params{24, 0, 0, 2, 0, 0};
    ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, L"Tessulo", &devices, &version, &params), 0);
    EXPECT_EQ(FindLineDevice(app, devices, 0x20000, 0x20000, L"Cellular Line"), 2);
    EXPECT_EQ(FindLineDevice(app, devices, 0x20000, 0x20000, L"Other"), 3);
    EXPECT_EQ(FindLineDevice(app, devices, 0x20000, 0x20000, L"Nothing"), -1);
    EXPECT_EQ(FindLineDevice(app, 0, 0x20000, 0x20000, L"Cellular Line"), -1);
    // This session was opened by hand, so it is ended by hand before QueryLineGeneralInfo runs a
    // session of its own.
    lineShutdown(app);

    ASSERT_TRUE(QueryLineGeneralInfo());
    EXPECT_EQ(g_strSerialNumber, L"333");
}

TEST_F(DeviceIdentityTest, FindLineDeviceSkipsDevicesThatFail)
{
    // Device 2 fails its version negotiation, device 1 its first capabilities read
    // and device 3 its second: only device 0 is found.
    m_fake.lines = {CellularLine(L"000"), CellularLine(L"111"), CellularLine(L"222"), CellularLine(L"333")};
    // The index counts calls of that one step from 0. Each device negotiates once, so call 2
    // belongs to device 2.
    m_fake.FailStep(Step::NegotiateAPIVersion, 2);
    m_fake.FailStep(Step::GetDevCaps, 2); // device 1's first read: calls 0, 1 were device 0's
    m_fake.FailStep(Step::GetDevCaps, 4); // device 3's second read: device 2 made none
    ASSERT_TRUE(QueryLineGeneralInfo());
    // With all four devices healthy the last match, 333, would have won. Reading 000 therefore
    // shows that each of the three failures excluded its device without ending the search.
    EXPECT_EQ(g_strSerialNumber, L"000");
    // Two reads for device 0, one for device 1, none for device 2 and two for device 3: 2 + 1 + 0
    // + 2 = 5.
    EXPECT_EQ(m_fake.CallCount(Step::GetDevCaps), 5);
}

TEST_F(DeviceIdentityTest, AnAbsentSerialNumberIsEmptyAndTheRestIsTaken)
{
    m_fake.lines = {CellularLine(L"")};
    // A non-empty starting value separates a serial number read as empty from one that was never
    // written: the old text must go.
    SetStrings(L"old");
    ASSERT_TRUE(QueryLineGeneralInfo());
    EXPECT_EQ(g_strSerialNumber, L"");
    EXPECT_EQ(g_strManufacturer, L"Acme");
    EXPECT_EQ(g_strModel, L"X1");
    EXPECT_EQ(g_strSubscriberNumber, L"+15550100");
}

TEST_F(DeviceIdentityTest, ASecondQueryThatFailsKeepsTheFirstResult)
{
    m_fake.lines = {CellularLine()};
    // Call 0 is the constructor's query, call 1 the one made by GetSerialNumber.
    m_fake.FailStep(Step::InitializeEx, 1);
    CDeviceIdentity identity; // first query succeeds
    // The service now offers a different serial number, so the old one below can only be the
    // result kept from the first query.
    m_fake.lines = {CellularLine(L"999999999999999")};
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
}

TEST_F(DeviceIdentityTest, TheSecondReadUsesExactlyTheNeededSize)
{
    struct Case {
        const char* name;
        std::uint32_t extraCaps;
        std::uint32_t extraInfo;
    };
    // The odd extras make the needed sizes odd, so a query that rounds to whole characters or to a
    // multiple of four would ask for a different size. The large ones rule out a small fixed upper
    // limit.
    const Case cases[] = {{"strings only", 0, 0}, {"odd sizes", 7, 13}, {"large", 3000, 9001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        FakeTelephony::Line line = CellularLine();
        line.extraDevCapsNeeded = c.extraCaps;
        line.extraGeneralInfoNeeded = c.extraInfo;
        fake.lines = {line};
        SetStrings(L"");
        ASSERT_TRUE(QueryLineGeneralInfo());
        EXPECT_EQ(g_strSerialNumber, L"351695012345678");

        // 5 strings: 4+2+3+15+9 characters, each with a terminator, two bytes a unit.
        const std::uint32_t infoStrings = (5 + 3 + 4 + 16 + 10) * 2;
        std::vector<FakeTelephony::Call> info = fake.CallsOf(Step::GetGeneralInfo);
        ASSERT_EQ(info.size(), 2u);
        EXPECT_EQ(info[0].totalSize, 52u);
        // The strings take 38 × 2 = 76 bytes, so the three cases ask for 128, 141 and 9129 bytes.
        EXPECT_EQ(info[1].totalSize, 52u + infoStrings + c.extraInfo);
        std::vector<FakeTelephony::Call> caps = fake.CallsOf(Step::GetDevCaps);
        ASSERT_EQ(caps.size(), 2u);
        EXPECT_EQ(caps[1].totalSize, 292u + 28u + c.extraCaps);
    }
}

TEST_F(DeviceIdentityTest, EveryFailingStepClosesWhatWasOpened)
{
    struct Case {
        const char* name;
        Step step;
        int callIndex;
        bool lineOpened; // the failure comes after lineOpen succeeded
    };
    // The steps stand in the order a session runs them, each case failing one step later than the
    // one before. There is a single device, so a failure while searching leaves no match and the
    // whole query fails.
    const Case cases[] = {
        {"initialisation", Step::InitializeEx, 0, false},
        {"API version", Step::NegotiateAPIVersion, 0, false},
        {"first capabilities read", Step::GetDevCaps, 0, false},
        {"second capabilities read", Step::GetDevCaps, 1, false},
        {"line open", Step::Open, 0, false},
        {"extension version", Step::NegotiateExtVersion, 0, true},
        {"first general information", Step::GetGeneralInfo, 0, true},
        {"second general information", Step::GetGeneralInfo, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        fake.lines = {CellularLine()};
        fake.FailStep(c.step, c.callIndex);
        // All five strings start with a known value, because a failed query must leave them alone
        // even when the failure comes at the very last read.
        SetStrings(L"earlier");
        EXPECT_FALSE(QueryLineGeneralInfo());
        EXPECT_EQ(g_strSerialNumber, L"earlier");
        EXPECT_EQ(g_strManufacturer, L"earlier");
        EXPECT_EQ(fake.OpenApplications(), 0u);
        EXPECT_EQ(fake.OpenLines(), 0u);
        // A failed initialisation gives no application handle, so a shutdown would be wrong there.
        // In the same way a line is closed only if lineOpen succeeded.
        bool initialised = c.step != Step::InitializeEx;
        EXPECT_EQ(fake.CallCount(Step::Shutdown), initialised ? 1 : 0);
        EXPECT_EQ(fake.CallCount(Step::Close), c.lineOpened ? 1 : 0);
    }
}

TEST_F(DeviceIdentityTest, NeededSizesBeyondReasonAreNotAllocated)
{
    // A claim of gigabytes is treated like a failed allocation: the device is
    // skipped, or the query fails, and nothing is left open.
    FakeTelephony::Line caps = CellularLine();
    // Added to the 320 bytes really needed, this still fits in 32 bits, so the query sees a huge
    // claim and not a small number left by wrap-around.
    caps.extraDevCapsNeeded = 0xFFFF0000u;
    FakeTelephony::Line info = CellularLine();
    info.extraGeneralInfoNeeded = 0xFFFF0000u;
    // The first line fails during the search, before any line is open. The second fails after
    // lineOpen, so the line has to be closed too.
    for (const FakeTelephony::Line& line : {caps, info}) {
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        fake.lines = {line};
        SetStrings(L"earlier");
        EXPECT_FALSE(QueryLineGeneralInfo());
        EXPECT_EQ(g_strSerialNumber, L"earlier");
        EXPECT_EQ(fake.OpenApplications(), 0u);
        EXPECT_EQ(fake.OpenLines(), 0u);
    }
}

TEST_F(DeviceIdentityTest, NeededSizesBelowTheFixedPartStillGiveAWholeRecord)
{
    // A claim too small even for the size fields: the second read still gets
    // a record of the fixed size, never a buffer its size fields overflow.
    struct Case {
        const char* name;
        bool caps;
    };
    for (const Case& c : {Case{"capabilities", true}, Case{"general information", false}}) {
        SCOPED_TRACE(c.name);
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        FakeTelephony::Line line = CellularLine();
        // Offset 4 holds the needed size. The value 2 is less than the 8 bytes that the total and
        // needed sizes occupy by themselves.
        auto understate = [](std::span<std::byte> record) { WriteRecordField(record, 4, 2); };
        (c.caps ? line.corruptDevCaps : line.corruptGeneralInfo) = understate;
        fake.lines = {line};
        // The outcome is left unchecked, since this test is about the size of the second read and
        // about closing.
        QueryLineGeneralInfo();
        std::vector<FakeTelephony::Call> calls = fake.CallsOf(c.caps ? Step::GetDevCaps : Step::GetGeneralInfo);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].totalSize, c.caps ? 292u : 52u);
        EXPECT_EQ(fake.OpenApplications(), 0u);
        EXPECT_EQ(fake.OpenLines(), 0u);
    }
}

TEST_F(DeviceIdentityTest, MalformedStringFieldsNeverReadOutsideTheRecord)
{
    struct Case {
        const char* name;
        std::uint32_t size;
        std::uint32_t offset; // 0xFFFFFFFF: just past the record's end
    };
    // In the third case 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which looks like an end well
    // inside the record. A bounds check that simply adds the two would let it through.
    const Case cases[] = {
        {"offset past the end", 30, 100000},
        {"size past the end", 100000, 52},
        {"offset and size wrap around", 0x20, 0xFFFFFFF0u},
        {"ends one byte past the end", 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTelephony fake;
        ScopedTelephony scope(fake);
        FakeTelephony::Line line = CellularLine();
        line.corruptGeneralInfo = [c](std::span<std::byte> record) {
            // The record's length is not known when the table is written, so the marker is
            // replaced here by the offset of the last byte. In a 128-byte record that is 127, and
            // a size of 2 ends at 129, one byte too far.
            std::uint32_t offset = c.offset == 0xFFFFFFFFu ? static_cast<std::uint32_t>(record.size() - 1) : c.offset;
            WriteRecordField(record, LineGeneralInfo::SERIAL_NUMBER_SIZE, c.size);
            WriteRecordField(record, LineGeneralInfo::SERIAL_NUMBER_SIZE + 4, offset);
        };
        fake.lines = {line};
        SetStrings(L"earlier");
        ASSERT_TRUE(QueryLineGeneralInfo());
        // A bad field reads as empty and replaces the earlier value, while the query succeeds and
        // the other strings are still taken.
        EXPECT_EQ(g_strSerialNumber, L"");
        EXPECT_EQ(g_strManufacturer, L"Acme");
    }
}

TEST_F(DeviceIdentityTest, AServiceStillShortOfRoomIsAFailure)
{
    // The second read reports it needs more than it was given: its strings were
    // not written, so taking them would pass absent strings off as read.
    FakeTelephony::Line line = CellularLine();
    line.corruptGeneralInfo = [](std::span<std::byte> record) {
        // The function runs on both reads, and only the second has more than 52 bytes. The first
        // must report its true need, or the second would not be given room for the strings.
        if (record.size() > 52)
            WriteRecordField(record, 4, static_cast<std::uint32_t>(record.size() + 2));
    };
    m_fake.lines = {line};
    SetStrings(L"earlier");
    EXPECT_FALSE(QueryLineGeneralInfo());
    EXPECT_EQ(g_strSerialNumber, L"earlier");
    ExpectAllClosed();
}

} // namespace
