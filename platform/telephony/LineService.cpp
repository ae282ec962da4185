#include "platform/telephony/LineService.h"

#include "platform/telephony/LineRecords.h"

#include <algorithm>

namespace {

bool VersionSupported(std::uint32_t version)
{
    return version >= TAPI_VERSION_1_0 && version <= TAPI_VERSION_2_0;
}

} // namespace

CLineService::CLineService(SourceFactory makeSource) : m_makeSource(std::move(makeSource)) {}

LineResult CLineService::InitializeEx(HLINEAPP* app, const std::wstring&, std::uint32_t* numDevices,
                                      std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params)
{
    if (!app || !numDevices || !apiVersion || !params)
        return LINEERR_INVALPOINTER;
    if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS))
        return LINEERR_STRUCTURETOOSMALL;
    if (params->dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW &&
        params->dwOptions != LINEINITIALIZEEXOPTION_USEEVENT)
        return LINEERR_INVALPARAM;
    if (*apiVersion < TAPI_VERSION_1_0)
        return LINEERR_INCOMPATIBLEAPIVERSION;

    // The source may talk to a bus: list the lines without holding the lock.
    std::unique_ptr<ILineDeviceSource> source = m_makeSource ? m_makeSource() : nullptr;
    std::vector<LineDevice> lines = source ? source->ListLines() : std::vector<LineDevice>{};

    std::lock_guard lock(m_mutex);
    HLINEAPP handle = m_nextHandle++;
    m_apps[handle].lines = std::move(lines);
    *app = handle;
    *numDevices = static_cast<std::uint32_t>(m_apps[handle].lines.size());
    *apiVersion = std::min(*apiVersion, TAPI_VERSION_2_0);
    params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS);
    params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
    return LINE_OK;
}

LineResult CLineService::NegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low,
                                             std::uint32_t high, std::uint32_t* apiVersion,
                                             LINEEXTENSIONID* extensionId)
{
    if (!apiVersion || !extensionId)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    auto it = m_apps.find(app);
    if (it == m_apps.end())
        return LINEERR_INVALAPPHANDLE;
    if (deviceId >= it->second.lines.size())
        return LINEERR_BADDEVICEID;
    if (low > high || high < TAPI_VERSION_1_0 || low > TAPI_VERSION_2_0)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = std::min(high, TAPI_VERSION_2_0);
    *extensionId = LINEEXTENSIONID{};
    return LINE_OK;
}

LineResult CLineService::GetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                    std::uint32_t extVersion, std::span<std::byte> record)
{
    std::lock_guard lock(m_mutex);
    auto it = m_apps.find(app);
    if (it == m_apps.end())
        return LINEERR_INVALAPPHANDLE;
    if (deviceId >= it->second.lines.size())
        return LINEERR_BADDEVICEID;
    if (!VersionSupported(apiVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0 && extVersion != CELLULAR_EXTENSION_VERSION)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    std::optional<std::uint32_t> total = RecordExtent(record);
    if (!total)
        return LINEERR_INVALPOINTER;
    if (*total < LineDevCaps::kFixedSize)
        return LINEERR_STRUCTURETOOSMALL;

    const LineDevice& device = it->second.lines[deviceId];
    FillVariableRecord(record, LineDevCaps::kFixedSize,
                       {RecordString{LineDevCaps::kLineNameSize, Utf8ToUtf16(device.name)}});
    WriteRecordField(record, LineDevCaps::kPermanentLineId, deviceId);
    WriteRecordField(record, LineDevCaps::kStringFormat, STRINGFORMAT_UNICODE);
    return LINE_OK;
}

LineResult CLineService::Open(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                              std::uint32_t extVersion, std::uintptr_t, std::uint32_t privileges,
                              std::uint32_t, const void*)
{
    if (!line)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    auto it = m_apps.find(app);
    if (it == m_apps.end())
        return LINEERR_INVALAPPHANDLE;
    if (deviceId >= it->second.lines.size())
        return LINEERR_BADDEVICEID;
    if (!VersionSupported(apiVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (extVersion != 0 && extVersion != CELLULAR_EXTENSION_VERSION)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    if (privileges != LINECALLPRIVILEGE_NONE && privileges != LINECALLPRIVILEGE_MONITOR &&
        privileges != LINECALLPRIVILEGE_OWNER && privileges != (LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER))
        return LINEERR_INVALPRIVSELECT;
    HLINE handle = m_nextHandle++;
    m_lines[handle] = OpenLine{app, deviceId};
    *line = handle;
    return LINE_OK;
}

LineResult CLineService::NegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                             std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion)
{
    if (!extVersion)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    auto it = m_apps.find(app);
    if (it == m_apps.end())
        return LINEERR_INVALAPPHANDLE;
    if (deviceId >= it->second.lines.size())
        return LINEERR_BADDEVICEID;
    if (!VersionSupported(apiVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    if (low > CELLULAR_EXTENSION_VERSION || high < CELLULAR_EXTENSION_VERSION)
        return LINEERR_INCOMPATIBLEEXTVERSION;
    it->second.extensionNegotiated[deviceId] = true;
    *extVersion = CELLULAR_EXTENSION_VERSION;
    return LINE_OK;
}

LineResult CLineService::GetGeneralInfo(HLINE line, std::span<std::byte> record)
{
    std::lock_guard lock(m_mutex);
    auto lineIt = m_lines.find(line);
    if (lineIt == m_lines.end())
        return LINEERR_INVALLINEHANDLE;
    Application& app = m_apps.at(lineIt->second.app);
    // The general information belongs to the cellular extension.
    if (!app.extensionNegotiated[lineIt->second.deviceId])
        return LINEERR_OPERATIONUNAVAIL;
    std::optional<std::uint32_t> total = RecordExtent(record);
    if (!total)
        return LINEERR_INVALPOINTER;
    if (*total < LineGeneralInfo::kFixedSize)
        return LINEERR_STRUCTURETOOSMALL;

    const DeviceIdentityStrings& id = app.lines[lineIt->second.deviceId].identity;
    FillVariableRecord(record, LineGeneralInfo::kFixedSize,
                       {
                           RecordString{LineGeneralInfo::kManufacturerSize, Utf8ToUtf16(id.manufacturer)},
                           RecordString{LineGeneralInfo::kModelSize, Utf8ToUtf16(id.model)},
                           RecordString{LineGeneralInfo::kRevisionSize, Utf8ToUtf16(id.revision)},
                           RecordString{LineGeneralInfo::kSerialNumberSize, Utf8ToUtf16(id.serialNumber)},
                           RecordString{LineGeneralInfo::kSubscriberNumberSize, Utf8ToUtf16(id.subscriberNumber)},
                       });
    return LINE_OK;
}

LineResult CLineService::Close(HLINE line)
{
    std::lock_guard lock(m_mutex);
    if (m_lines.erase(line) == 0)
        return LINEERR_INVALLINEHANDLE;
    return LINE_OK;
}

LineResult CLineService::Shutdown(HLINEAPP app)
{
    std::lock_guard lock(m_mutex);
    if (m_apps.erase(app) == 0)
        return LINEERR_INVALAPPHANDLE;
    // Shutting down closes the application's lines, as the service would.
    std::erase_if(m_lines, [app](const auto& entry) { return entry.second.app == app; });
    return LINE_OK;
}

std::size_t CLineService::OpenApplications() const
{
    std::lock_guard lock(m_mutex);
    return m_apps.size();
}

std::size_t CLineService::OpenLines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}
