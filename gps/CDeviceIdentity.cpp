#include "gps/CDeviceIdentity.h"

#include "platform/telephony/LineRecords.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

std::wstring g_pszTapiAppName;
std::wstring g_strManufacturer;
std::wstring g_strModel;
std::wstring g_strRevision;
std::wstring g_strSerialNumber;
std::wstring g_strSubscriberNumber;

namespace {

constexpr wchar_t CELLULAR_LINE[] = L"Cellular Line";

// A service may report any needed size. Records of these kinds are a few hundred
// bytes; a claim beyond this is treated like a failed allocation, not obeyed.
constexpr std::uint32_t LARGEST_RECORD_SIZE = 1u << 20;

// A buffer of the needed size with its total-size field set, never smaller than
// the record's fixed part (a smaller claim could not even hold the size fields).
std::optional<std::vector<std::byte>> AllocateRecord(std::uint32_t neededSize, std::uint32_t fixedSize)
{
    std::uint32_t size = std::max(neededSize, fixedSize);
    if (size > LARGEST_RECORD_SIZE)
        return std::nullopt;
    try {
        return MakeRecord(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::uint32_t NeededSize(std::span<const std::byte> record)
{
    return ReadRecordField(record, 4).value_or(0);
}

} // namespace

CDeviceIdentity::CDeviceIdentity()
{
    g_pszTapiAppName = L"Tessulo";
    QueryLineGeneralInfo();
}

CDeviceIdentity::~CDeviceIdentity() = default;

std::wstring CDeviceIdentity::GetSerialNumber()
{
    QueryLineGeneralInfo();
    return g_strSerialNumber;
}

int FindLineDevice(HLINEAPP hLineApp, std::uint32_t numDevices, std::uint32_t lowVersion,
                   std::uint32_t highVersion, const std::wstring& lineName)
{
    int result = -1;
    for (std::uint32_t i = 0; i < numDevices; ++i) {
        std::uint32_t apiVersion = 0;
        LINEEXTENSIONID extensionId{};
        if (lineNegotiateAPIVersion(hLineApp, i, lowVersion, highVersion, &apiVersion, &extensionId) != 0)
            continue;

        std::vector<std::byte> caps = MakeRecord(LineDevCaps::FIXED_SIZE);
        if (lineGetDevCaps(hLineApp, i, apiVersion, 0, caps) != 0)
            continue;

        std::optional<std::vector<std::byte>> full = AllocateRecord(NeededSize(caps), LineDevCaps::FIXED_SIZE);
        if (!full)
            continue;
        if (lineGetDevCaps(hLineApp, i, apiVersion, 0, *full) == 0 &&
            ReadRecordString(*full, LineDevCaps::LINE_NAME_SIZE) == lineName)
            result = static_cast<int>(i);
    }
    return result;
}

bool QueryLineGeneralInfo()
{
    HLINEAPP hLineApp = 0;
    HLINE hLine = 0;
    bool haveApp = false;
    bool haveLine = false;
    bool result = false;

    // One pass through the steps; any failure leaves for the clean-up below.
    do {
        std::uint32_t numDevices = 0;
        std::uint32_t apiVersion = TAPI_VERSION_2_0;
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof params;
        params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
        HLINEAPP app = 0;
        if (lineInitializeEx(&app, nullptr, nullptr, g_pszTapiAppName, &numDevices, &apiVersion, &params) != 0)
            break;
        hLineApp = app;
        haveApp = true;

        int device = FindLineDevice(hLineApp, numDevices, TAPI_VERSION_2_0, TAPI_VERSION_2_0, CELLULAR_LINE);
        if (device < 0)
            break;
        auto deviceId = static_cast<std::uint32_t>(device);

        HLINE line = 0;
        if (lineOpen(hLineApp, deviceId, &line, apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                     LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr) != 0)
            break;
        hLine = line;
        haveLine = true;

        std::uint32_t extVersion = 0;
        if (lineNegotiateExtVersion(hLineApp, deviceId, apiVersion, CELLULAR_EXTENSION_VERSION,
                                    CELLULAR_EXTENSION_VERSION, &extVersion) != 0)
            break;

        std::vector<std::byte> info = MakeRecord(LineGeneralInfo::FIXED_SIZE);
        if (lineGetGeneralInfo(hLine, info) != 0)
            break;

        std::optional<std::vector<std::byte>> full = AllocateRecord(NeededSize(info), LineGeneralInfo::FIXED_SIZE);
        if (!full)
            break;
        if (lineGetGeneralInfo(hLine, *full) != 0)
            break;
        // A service that still wants more room has not written all the strings:
        // taking them would report absent strings as a successful read.
        if (NeededSize(*full) > full->size())
            break;

        g_strManufacturer = ReadRecordString(*full, LineGeneralInfo::MANUFACTURER_SIZE);
        g_strModel = ReadRecordString(*full, LineGeneralInfo::MODEL_SIZE);
        g_strRevision = ReadRecordString(*full, LineGeneralInfo::REVISION_SIZE);
        g_strSerialNumber = ReadRecordString(*full, LineGeneralInfo::SERIAL_NUMBER_SIZE);
        g_strSubscriberNumber = ReadRecordString(*full, LineGeneralInfo::SUBSCRIBER_NUMBER_SIZE);
        result = true;
    } while (false);

    if (haveLine)
        lineClose(hLine);
    if (haveApp)
        lineShutdown(hLineApp);
    return result;
}
