/*
 * Keeps the telephony service's state in two maps, applications and open lines, both keyed by
 * handles from one counter and guarded by one mutex. InitializeEx lists the devices once and
 * stores them under a new application handle; later calls look that handle up and work on the
 * stored list. Open ties a line handle to an application and device index, and GetGeneralInfo
 * follows that link back to the device's identity. It answers only after NegotiateExtVersion has
 * succeeded for the same application and device, before or after Open. Shutdown drops an
 * application together with its lines.
 */
#include "platform/telephony/LineService.h"

#include "platform/telephony/LineRecords.h"

#include <algorithm>

namespace {

// Both ends count, and so does any value between them: 0x10000, 0x18000 and 0x20000 pass, 0x20001
// does not.
bool VersionSupported(std::uint32_t version)
{
    return version >= TAPI_VERSION_1_0 && version <= TAPI_VERSION_2_0;
}

// The versions a call on a line names: one the service supports, and no
// extension or the cellular one.
LineResult CheckLineVersions(std::uint32_t apiVersion, std::uint32_t extVersion)
{
    // The API version is judged first, so a call with both versions wrong reports the API one.
    if (!VersionSupported(apiVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0 && extVersion != CELLULAR_EXTENSION_VERSION)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    return LINE_OK;
}

// A caller's record must state its own size, and that size must hold the fixed part.
LineResult CheckRecordSize(std::span<std::byte> record, std::uint32_t fixedSize)
{
    // An empty optional covers both a record too short for its size field and a stated size beyond
    // the buffer; either is reported as a bad pointer.
    std::optional<std::uint32_t> total = RecordExtent(record);
    if (!total)
        return LINEERR_INVALPOINTER;
    if (*total < fixedSize)
        return LINEERR_STRUCTURETOOSMALL;
    return LINE_OK;
}

} // namespace

// Only stores the factory; no source is made until an application initialises.
LineService::LineService(SourceFactory makeSource) : m_makeSource(std::move(makeSource)) {}

// The caller must hold m_mutex for as long as it uses the returned pointer, which points into
// m_apps and dies with a Shutdown of that application. On an error the output is left untouched.
LineResult LineService::FindDevice(HLINEAPP app, std::uint32_t deviceId, Application** application)
{
    auto it = m_apps.find(app);
    if (it == m_apps.end())
        return LINEERR_INVALAPPHANDLE;
    // Device ids are zero-based indexes into the stored list: with two lines, 0 and 1 pass and 2
    // fails. With no lines, every id fails.
    if (deviceId >= it->second.lines.size())
        return LINEERR_BADDEVICEID;
    *application = &it->second;
    return LINE_OK;
}

LineResult LineService::InitializeEx(HLINEAPP* app, const std::wstring&, std::uint32_t* numDevices,
                                      std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params)
{
    if (!app || !numDevices || !apiVersion || !params)
        return LINEERR_INVALPOINTER;
    // A larger stated size is accepted; only the 24 bytes of the known structure are touched.
    if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS))
        return LINEERR_STRUCTURETOOSMALL;
    if (params->dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW &&
        params->dwOptions != LINEINITIALIZEEXOPTION_USEEVENT)
        return LINEERR_INVALPARAM;
    // Only a version that is too low is refused. A higher one is lowered below, so 0x30000 comes
    // back as 0x20000.
    if (*apiVersion < TAPI_VERSION_1_0)
        return LINEERR_INCOMPATIBLEAPIVERSION;

    // The source may talk to a bus: list the lines without holding the lock.
    std::unique_ptr<ILineDeviceSource> source = m_makeSource ? m_makeSource() : nullptr;
    // An empty factory or a null source counts as no lines, and initialisation still succeeds with
    // a device count of 0.
    std::vector<LineDevice> lines = source ? source->ListLines() : std::vector<LineDevice>{};

    std::lock_guard lock(m_mutex);
    // Counting starts at 1, which keeps 0 free to mean no handle. Open draws from the same
    // counter, so an application and a line don't share a number.
    HLINEAPP handle = m_nextHandle++;
    m_apps[handle].lines = std::move(lines);
    *app = handle;
    *numDevices = static_cast<std::uint32_t>(m_apps[handle].lines.size());
    *apiVersion = std::min(*apiVersion, TAPI_VERSION_2_0);
    params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS);
    params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
    return LINE_OK;
}

LineResult LineService::NegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low,
                                             std::uint32_t high, std::uint32_t* apiVersion,
                                             LINEEXTENSIONID* extensionId)
{
    if (!apiVersion || !extensionId)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    Application* application = nullptr;
    if (LineResult found = FindDevice(app, deviceId, &application); found != LINE_OK)
        return found;
    // The caller's range must overlap the supported one. The highest common version wins: 0x10000
    // to 0x30000 gives 0x20000, while 0x10000 to 0x18000 gives 0x18000.
    if (low > high || high < TAPI_VERSION_1_0 || low > TAPI_VERSION_2_0)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = std::min(high, TAPI_VERSION_2_0);
    *extensionId = LINEEXTENSIONID{};
    return LINE_OK;
}

LineResult LineService::GetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                    std::uint32_t extVersion, std::span<std::byte> record)
{
    std::lock_guard lock(m_mutex);
    Application* application = nullptr;
    if (LineResult found = FindDevice(app, deviceId, &application); found != LINE_OK)
        return found;
    if (LineResult versions = CheckLineVersions(apiVersion, extVersion); versions != LINE_OK)
        return versions;
    // This check rules out both cases in which FillVariableRecord returns false, which is why its
    // result is not looked at below.
    if (LineResult size = CheckRecordSize(record, LineDevCaps::FIXED_SIZE); size != LINE_OK)
        return size;

    const LineDevice& device = application->lines[deviceId];
    // A record with room for the fixed part but not the name still succeeds: at 292 bytes the name
    // is absent, and the needed size tells the caller how much to allocate before asking again.
    FillVariableRecord(record, LineDevCaps::FIXED_SIZE,
                       {RecordString{LineDevCaps::LINE_NAME_SIZE, Utf8ToUtf16(device.name)}});
    WriteRecordField(record, LineDevCaps::PERMANENT_LINE_ID, deviceId);
    WriteRecordField(record, LineDevCaps::STRING_FORMAT, STRINGFORMAT_UNICODE);
    return LINE_OK;
}

LineResult LineService::Open(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                              std::uint32_t extVersion, std::uintptr_t, std::uint32_t privileges,
                              std::uint32_t, const void*)
{
    if (!line)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    Application* application = nullptr;
    if (LineResult found = FindDevice(app, deviceId, &application); found != LINE_OK)
        return found;
    if (LineResult versions = CheckLineVersions(apiVersion, extVersion); versions != LINE_OK)
        return versions;
    // The values are bits, but only monitor and owner combine: 1, 2, 4 and 6 pass, while 3 and 5,
    // which mix none with another, are refused.
    if (privileges != LINECALLPRIVILEGE_NONE && privileges != LINECALLPRIVILEGE_MONITOR &&
        privileges != LINECALLPRIVILEGE_OWNER && privileges != (LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER))
        return LINEERR_INVALPRIVSELECT;
    HLINE handle = m_nextHandle++;
    m_lines[handle] = OpenLine{app, deviceId};
    *line = handle;
    return LINE_OK;
}

LineResult LineService::NegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                             std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion)
{
    if (!extVersion)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    Application* application = nullptr;
    if (LineResult found = FindDevice(app, deviceId, &application); found != LINE_OK)
        return found;
    if (!VersionSupported(apiVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    // The one extension version must lie within low to high. A reversed range cannot satisfy both
    // tests, so it is refused too.
    if (low > CELLULAR_EXTENSION_VERSION || high < CELLULAR_EXTENSION_VERSION)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    // Remembered per application and device, not per line, so it survives Close and covers every
    // line this application opens on the device.
    application->extensionNegotiated[deviceId] = true;
    *extVersion = CELLULAR_EXTENSION_VERSION;
    return LINE_OK;
}

LineResult LineService::GetGeneralInfo(HLINE line, std::span<std::byte> record)
{
    std::lock_guard lock(m_mutex);
    auto lineIt = m_lines.find(line);
    if (lineIt == m_lines.end())
        return LINEERR_INVALLINEHANDLE;
    // The lookup cannot throw, because Shutdown removes an application and its lines under the
    // same lock. The device index stays valid as well, since the list is not changed after
    // InitializeEx.
    Application& app = m_apps.at(lineIt->second.app);
    // The general information belongs to the cellular extension.
    if (!app.extensionNegotiated[lineIt->second.deviceId])
        return LINEERR_OPERATIONUNAVAIL;
    if (LineResult size = CheckRecordSize(record, LineGeneralInfo::FIXED_SIZE); size != LINE_OK)
        return size;

    const DeviceIdentityStrings& id = app.lines[lineIt->second.deviceId].identity;
    FillVariableRecord(record, LineGeneralInfo::FIXED_SIZE,
                       {
                           RecordString{LineGeneralInfo::MANUFACTURER_SIZE, Utf8ToUtf16(id.manufacturer)},
                           RecordString{LineGeneralInfo::MODEL_SIZE, Utf8ToUtf16(id.model)},
                           RecordString{LineGeneralInfo::REVISION_SIZE, Utf8ToUtf16(id.revision)},
                           RecordString{LineGeneralInfo::SERIAL_NUMBER_SIZE, Utf8ToUtf16(id.serialNumber)},
                           RecordString{LineGeneralInfo::SUBSCRIBER_NUMBER_SIZE, Utf8ToUtf16(id.subscriberNumber)},
                       });
    return LINE_OK;
}

LineResult LineService::Close(HLINE line)
{
    std::lock_guard lock(m_mutex);
    // Closing a handle twice gives the error the second time.
    if (m_lines.erase(line) == 0)
        return LINEERR_INVALLINEHANDLE;
    return LINE_OK;
}

LineResult LineService::Shutdown(HLINEAPP app)
{
    std::lock_guard lock(m_mutex);
    if (m_apps.erase(app) == 0)
        return LINEERR_INVALAPPHANDLE;
    // Shutting down closes the application's lines, as the service would.
    std::erase_if(m_lines, [app](const auto& entry) { return entry.second.app == app; });
    return LINE_OK;
}

std::size_t LineService::OpenApplications() const
{
    std::lock_guard lock(m_mutex);
    return m_apps.size();
}

std::size_t LineService::OpenLines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}
