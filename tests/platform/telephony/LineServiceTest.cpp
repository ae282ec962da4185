// The telephony service over a list of line devices: handles, versions and the
// two records as a caller of the original service would see them.
#include "platform/telephony/LineRecords.h"
#include "platform/telephony/LineService.h"

#include <gtest/gtest.h>

namespace {

// Runs LineService against a device list held in memory and checks its handles, its version
// negotiation and the layout of the two records it fills. The fixture keeps the list in m_lines,
// and the service's factory wraps a copy of it in a ListedLines, so a test can change the list
// between sessions. A test starts a session with Initialize, usually opens a line and agrees the
// extension with OpenCellular, then passes buffers whose first field states their total size. The
// results are read back by field, so the fixed sizes 292 and 52 are part of what is tested.
class ListedLines final : public ILineDeviceSource {
public:
    explicit ListedLines(std::vector<LineDevice> lines) : m_lines(std::move(lines)) {}
    std::vector<LineDevice> ListLines() override { return m_lines; }

private:
    std::vector<LineDevice> m_lines;
};

class LineServiceTest : public ::testing::Test {
protected:
    // The lambda reads m_lines when the service calls it, not here, so a later change to the list
    // shows in the next source made.
    LineServiceTest()
        : m_service([this] { return std::make_unique<ListedLines>(m_lines); })
    {
    }

    // The expectations do not stop the test, so a failed start still returns, with whatever handle
    // was written or 0.
    HLINEAPP Initialize(std::uint32_t* devices = nullptr)
    {
        HLINEAPP app = 0;
        std::uint32_t count = 0, version = TAPI_VERSION_2_0;
        // The leading 24 is the structure's own total size, six values of four bytes; a total of
        // 20 is refused, as HandlesDevicesAndVersionsAreChecked shows.
        LINEINITIALIZEEXPARAMS params{24, 0, 0, LINEINITIALIZEEXOPTION_USEEVENT, 0, 0};
        EXPECT_EQ(m_service.InitializeEx(&app, L"Tessulo", &count, &version, &params), LINE_OK);
        EXPECT_EQ(version, TAPI_VERSION_2_0);
        if (devices)
            *devices = count;
        return app;
    }

    // Opens the line first and agrees the extension version second. Without the second step
    // GetGeneralInfo answers LINEERR_OPERATIONUNAVAIL. Both bounds are 0x10000, so no other
    // version can be agreed.
    HLINE OpenCellular(HLINEAPP app, std::uint32_t device)
    {
        HLINE line = 0;
        EXPECT_EQ(m_service.Open(app, device, &line, TAPI_VERSION_2_0, 0, 0, LINECALLPRIVILEGE_OWNER,
                                 LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr),
                  LINE_OK);
        std::uint32_t ext = 0;
        EXPECT_EQ(m_service.NegotiateExtVersion(app, device, TAPI_VERSION_2_0, 0x10000, 0x10000, &ext), LINE_OK);
        EXPECT_EQ(ext, CELLULAR_EXTENSION_VERSION);
        return line;
    }

    // A device id is a position in this list: 0 has a full identity, 1 an empty one. The expected
    // record sizes are worked out from the lengths of these strings, so changing one changes those
    // numbers.
    std::vector<LineDevice> m_lines{
        {"Cellular Line", {"Acme", "X1", "1.0", "351695012345678", "+15550100"}},
        {"Line 2", {"", "", "", "", ""}},
    };
    // Declared after m_lines and so destroyed before it: the factory cannot outlive the list it
    // reads.
    LineService m_service;
};

TEST_F(LineServiceTest, CapabilitiesReportTheirNeededSizeThenTheLineName)
{
    std::uint32_t devices = 0;
    HLINEAPP app = Initialize(&devices);
    ASSERT_EQ(devices, 2u);

    // Room for the fixed part alone is enough for success: the name is left out, not cut short,
    // and the needed size tells the caller what to bring to a second call.
    std::vector<std::byte> caps = MakeRecord(LineDevCaps::FIXED_SIZE);
    ASSERT_EQ(m_service.GetDevCaps(app, 0, TAPI_VERSION_2_0, 0, caps), LINE_OK);
    // "Cellular Line" has 13 characters; with the terminator that is 14, at two bytes each 28.
    EXPECT_EQ(ReadRecordField(caps, LineDevCaps::NEEDED_SIZE), 292u + 28u);
    EXPECT_EQ(ReadRecordField(caps, LineDevCaps::USED_SIZE), 292u);
    EXPECT_EQ(ReadRecordField(caps, LineDevCaps::LINE_NAME_SIZE), 0u);

    // Exactly the 320 bytes asked for. The name begins at 292, where the fixed part ends, and its
    // size of 28 counts the terminator, which the string read back does not contain.
    std::vector<std::byte> full = MakeRecord(292 + 28);
    ASSERT_EQ(m_service.GetDevCaps(app, 0, TAPI_VERSION_2_0, 0, full), LINE_OK);
    EXPECT_EQ(ReadRecordField(full, LineDevCaps::USED_SIZE), 320u);
    EXPECT_EQ(ReadRecordField(full, LineDevCaps::LINE_NAME_SIZE), 28u);
    EXPECT_EQ(ReadRecordField(full, LineDevCaps::LINE_NAME_OFFSET), 292u);
    EXPECT_EQ(ReadRecordField(full, LineDevCaps::STRING_FORMAT), STRINGFORMAT_UNICODE);
    EXPECT_EQ(ReadRecordString(full, LineDevCaps::LINE_NAME_SIZE), L"Cellular Line");
    EXPECT_EQ(m_service.Shutdown(app), LINE_OK);
}

TEST_F(LineServiceTest, GeneralInformationNeedsTheCellularExtension)
{
    HLINEAPP app = Initialize();
    HLINE bare = 0;
    // 0x14 is 0x04 | 0x10, the two media modes OpenCellular spells out. This session has agreed no
    // extension version yet, which is why the query on this line is refused.
    ASSERT_EQ(m_service.Open(app, 0, &bare, TAPI_VERSION_2_0, 0, 0, LINECALLPRIVILEGE_OWNER, 0x14, nullptr), LINE_OK);
    std::vector<std::byte> info = MakeRecord(LineGeneralInfo::FIXED_SIZE);
    EXPECT_EQ(m_service.GetGeneralInfo(bare, info), LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(m_service.Close(bare), LINE_OK);

    HLINE line = OpenCellular(app, 0);
    // The same record goes in again after the refusal, so its total size must have survived that
    // call.
    ASSERT_EQ(m_service.GetGeneralInfo(line, info), LINE_OK);
    std::uint32_t needed = ReadRecordField(info, LineGeneralInfo::NEEDED_SIZE).value_or(0);
    // Each length counts a terminator: 4+1, 2+1, 3+1, 15+1 and 9+1 make 38 characters, 76 bytes,
    // and a needed size of 128.
    EXPECT_EQ(needed, 52u + (5 + 3 + 4 + 16 + 10) * 2);
    EXPECT_EQ(ReadRecordField(info, LineGeneralInfo::SERIAL_NUMBER_SIZE), 0u);

    std::vector<std::byte> full = MakeRecord(needed);
    ASSERT_EQ(m_service.GetGeneralInfo(line, full), LINE_OK);
    EXPECT_EQ(ReadRecordString(full, LineGeneralInfo::MANUFACTURER_SIZE), L"Acme");
    EXPECT_EQ(ReadRecordString(full, LineGeneralInfo::MODEL_SIZE), L"X1");
    EXPECT_EQ(ReadRecordString(full, LineGeneralInfo::REVISION_SIZE), L"1.0");
    EXPECT_EQ(ReadRecordString(full, LineGeneralInfo::SERIAL_NUMBER_SIZE), L"351695012345678");
    EXPECT_EQ(ReadRecordString(full, LineGeneralInfo::SUBSCRIBER_NUMBER_SIZE), L"+15550100");
    EXPECT_EQ(m_service.Close(line), LINE_OK);
    EXPECT_EQ(m_service.Shutdown(app), LINE_OK);
}

TEST_F(LineServiceTest, EmptyIdentityStringsAreAbsent)
{
    HLINEAPP app = Initialize();
    HLINE line = OpenCellular(app, 1);
    std::vector<std::byte> info = MakeRecord(LineGeneralInfo::FIXED_SIZE);
    ASSERT_EQ(m_service.GetGeneralInfo(line, info), LINE_OK);
    // An empty string takes no room at all, not even a terminator; five terminators of two bytes
    // would have made this 62.
    EXPECT_EQ(ReadRecordField(info, LineGeneralInfo::NEEDED_SIZE), 52u);
    EXPECT_EQ(ReadRecordField(info, LineGeneralInfo::USED_SIZE), 52u);
    m_service.Shutdown(app);
}

TEST_F(LineServiceTest, RecordsThatCannotBeFilledAreRefused)
{
    HLINEAPP app = Initialize();
    HLINE line = OpenCellular(app, 0);
    // One buffer is tried on both queries. buffer is the real length in bytes, total the length
    // the record claims for itself.
    struct Case {
        const char* name;
        std::size_t buffer;
        std::uint32_t total;
        LineResult caps;
        LineResult info;
    };
    // The fixed parts are 292 and 52 bytes. A total of 51 is too small for both, while 291 fails
    // the capabilities but is ample for the general information. A claim of 401 in a buffer of 400
    // is a bad pointer, not a small structure, and so is a buffer of 3 bytes, which cannot hold
    // the four-byte size itself.
    const Case cases[] = {
        {"total below the fixed part", 400, 51, LINEERR_STRUCTURETOOSMALL, LINEERR_STRUCTURETOOSMALL},
        {"capabilities below their fixed part", 400, 291, LINEERR_STRUCTURETOOSMALL, LINE_OK},
        {"total beyond the buffer", 400, 401, LINEERR_INVALPOINTER, LINEERR_INVALPOINTER},
        {"no room for the size field", 3, 0, LINEERR_INVALPOINTER, LINEERR_INVALPOINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> record(c.buffer);
        WriteRecordField(record, 0, c.total);
        // Both calls share the record, so the 291 case also needs a refused GetDevCaps to leave
        // the total as it was.
        EXPECT_EQ(m_service.GetDevCaps(app, 0, TAPI_VERSION_2_0, 0, record), c.caps);
        EXPECT_EQ(m_service.GetGeneralInfo(line, record), c.info);
    }
    m_service.Shutdown(app);
}

TEST_F(LineServiceTest, HandlesDevicesAndVersionsAreChecked)
{
    HLINEAPP app = Initialize();
    std::uint32_t version = 0;
    LINEEXTENSIONID ext{};
    EXPECT_EQ(m_service.NegotiateAPIVersion(app, 0, 0x20000, 0x20000, &version, &ext), LINE_OK);
    EXPECT_EQ(version, 0x20000u);
    // A range is answered with a version inside it: 0x10000 to 0x30000 gives 0x20000. The next
    // call starts above that and finds none.
    EXPECT_EQ(m_service.NegotiateAPIVersion(app, 0, 0x10000, 0x30000, &version, &ext), LINE_OK);
    EXPECT_EQ(version, 0x20000u);
    EXPECT_EQ(m_service.NegotiateAPIVersion(app, 0, 0x30000, 0x30000, &version, &ext),
              LINEERR_INCOMPATIBLEAPIVERSION);
    // Two devices are listed, so 2 is the first id past the end.
    EXPECT_EQ(m_service.NegotiateAPIVersion(app, 2, 0x20000, 0x20000, &version, &ext), LINEERR_BADDEVICEID);
    EXPECT_EQ(m_service.NegotiateAPIVersion(app + 1000, 0, 0x20000, 0x20000, &version, &ext),
              LINEERR_INVALAPPHANDLE);
    std::uint32_t extVersion = 0;
    EXPECT_EQ(m_service.NegotiateExtVersion(app, 0, 0x20000, 0x20000, 0x20000, &extVersion),
              LINEERR_INCOMPATIBLEEXTVERSION);
    HLINE line = 0;
    // Asking for no privilege at all is an error of its own, on a device that exists; the next
    // call has a valid privilege and a bad device.
    EXPECT_EQ(m_service.Open(app, 0, &line, 0x20000, 0, 0, 0, 0x14, nullptr), LINEERR_INVALPRIVSELECT);
    EXPECT_EQ(m_service.Open(app, 5, &line, 0x20000, 0, 0, 4, 0x14, nullptr), LINEERR_BADDEVICEID);
    EXPECT_EQ(m_service.Close(12345), LINEERR_INVALLINEHANDLE);

    LINEINITIALIZEEXPARAMS shortParams{20, 0, 0, 2, 0, 0};
    HLINEAPP other = 0;
    std::uint32_t devices = 0, api = 0x20000;
    EXPECT_EQ(m_service.InitializeEx(&other, L"Tessulo", &devices, &api, &shortParams), LINEERR_STRUCTURETOOSMALL);
    EXPECT_EQ(m_service.Shutdown(app), LINE_OK);
    // The first Shutdown retired the handle, so using it again is reported like an unknown one.
    EXPECT_EQ(m_service.Shutdown(app), LINEERR_INVALAPPHANDLE);
}

TEST_F(LineServiceTest, ShutdownClosesTheApplicationsLines)
{
    HLINEAPP first = Initialize();
    HLINEAPP second = Initialize();
    // Both sessions hold device 0 open at once; ownership by one does not shut out the other.
    HLINE a = OpenCellular(first, 0);
    HLINE b = OpenCellular(second, 0);
    EXPECT_EQ(m_service.OpenLines(), 2u);
    EXPECT_EQ(m_service.Shutdown(first), LINE_OK);
    EXPECT_EQ(m_service.OpenLines(), 1u);
    std::vector<std::byte> info = MakeRecord(52);
    // The line went with its session, without a Close, while the other session's line on the same
    // device still answers.
    EXPECT_EQ(m_service.GetGeneralInfo(a, info), LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(m_service.GetGeneralInfo(b, info), LINE_OK);
    EXPECT_EQ(m_service.Shutdown(second), LINE_OK);
    EXPECT_EQ(m_service.OpenApplications(), 0u);
    EXPECT_EQ(m_service.OpenLines(), 0u);
}

TEST_F(LineServiceTest, EachSessionTakesTheLinesAfresh)
{
    HLINEAPP first = Initialize();
    // Changes the fixture's list after the first session has taken its copy.
    m_lines.pop_back();
    std::uint32_t devices = 0;
    HLINEAPP second = Initialize(&devices);
    EXPECT_EQ(devices, 1u);
    // The older session keeps the list it was given.
    std::uint32_t version = 0;
    LINEEXTENSIONID ext{};
    // Id 1 is valid in the session that began with two devices and bad in the one that began with
    // one.
    EXPECT_EQ(m_service.NegotiateAPIVersion(first, 1, 0x20000, 0x20000, &version, &ext), LINE_OK);
    EXPECT_EQ(m_service.NegotiateAPIVersion(second, 1, 0x20000, 0x20000, &version, &ext), LINEERR_BADDEVICEID);
    m_service.Shutdown(first);
    m_service.Shutdown(second);
}

} // namespace
