/*
 * Answers telephony calls from memory; its handles, device list and planned failures decide each
 * outcome. A service method builds a Call from its arguments, tests for refusal, does its work and
 * ends in Record, so refused calls are logged too. InitializeEx must come first, since the device
 * calls need its handle; Open gives the line handle that GetGeneralInfo and Close need. Both
 * record calls share FillWithClaim.
 */
#include "tests/support/FakeTelephony.h"

#include "platform/telephony/LineRecords.h"

#include <algorithm>

namespace {

// Fills a record the way the real service does, then claims `extra` bytes more
// than the strings need: the strings are written only when the caller's total
// covers the claim.
LineResult FillWithClaim(std::span<std::byte> record, std::uint32_t fixedSize,
                         const std::vector<RecordString>& strings, std::uint32_t extra)
{
    std::optional<std::uint32_t> total = RecordExtent(record);
    if (!total)
        return LINEERR_INVALPOINTER;
    if (*total < fixedSize)
        return LINEERR_STRUCTURETOOSMALL;
    // A scratch record with room for the fixed part only yields the needed size at offset 4, so
    // the caller's record stays untouched until the claim is known.
    std::vector<std::byte> probe = MakeRecord(fixedSize);
    FillVariableRecord(probe, fixedSize, strings);
    std::uint32_t needed = ReadRecordField(probe, 4).value_or(fixedSize);
    // Capping `extra` keeps the sum from wrapping: with 100 needed and an extra of UINT32_MAX, the
    // claim is UINT32_MAX and not 99.
    std::uint32_t claimed = needed + std::min(extra, UINT32_MAX - needed);
    // With 300 needed and 50 extra, a total of 320 would hold the strings but still takes the
    // other branch, as 320 is below 350.
    if (*total >= claimed) {
        FillVariableRecord(record, fixedSize, strings);
    } else {
        // Starts at offset 4 to keep the caller's total at offset 0. The result is still LINE_OK,
        // so a caller must compare the needed size with its total to see that the strings are
        // missing.
        std::fill(record.begin() + 4, record.begin() + fixedSize, std::byte{0});
        WriteRecordField(record, 8, fixedSize);
    }
    // Has to follow both branches: the zero fill clears this field, and the claim must replace the
    // plain needed size.
    WriteRecordField(record, 4, claimed);
    return LINE_OK;
}

} // namespace

void FakeTelephony::FailStep(Step step, int callIndex) { m_failing[step].insert(callIndex); }

int FakeTelephony::CallCount(Step step) const
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [step](const Call& c) { return c.step == step; }));
}

std::vector<FakeTelephony::Call> FakeTelephony::CallsOf(Step step) const
{
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [step](const Call& c) { return c.step == step; });
    return out;
}

bool FakeTelephony::ShouldFail(Step step)
{
    // The count goes up whether or not the call fails; a step's first call has index 0.
    int index = m_counts[step]++;
    auto it = m_failing.find(step);
    return it != m_failing.end() && (it->second.count(-1) || it->second.count(index));
}

bool FakeTelephony::Refuses(Step step, HLINEAPP app, std::uint32_t deviceId)
{
    // ShouldFail stands first because it counts the call; behind the handle test, a call with an
    // unknown handle would go uncounted and shift later indexes.
    return ShouldFail(step) || !m_apps.count(app) || deviceId >= lines.size();
}

LineResult FakeTelephony::Record(Call call)
{
    calls.push_back(call);
    return call.result;
}

LineResult FakeTelephony::InitializeEx(HLINEAPP* app, const std::wstring& appName, std::uint32_t* numDevices,
                                        std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params)
{
    Call call{Step::InitializeEx};
    call.appName = appName;
    call.apiVersion = apiVersion ? *apiVersion : 0;
    call.totalSize = params ? params->dwTotalSize : 0;
    call.options = params ? params->dwOptions : 0;
    if (ShouldFail(Step::InitializeEx)) {
        call.result = LINEERR_OPERATIONFAILED;
        return Record(call);
    }
    // Applications and lines draw from one counter, so their values differ: the first application
    // gets 100, a line opened next gets 101. An application handle passed as a line handle is
    // therefore unknown.
    HLINEAPP handle = m_nextHandle++;
    m_apps.insert(handle);
    *app = handle;
    *numDevices = static_cast<std::uint32_t>(lines.size());
    *apiVersion = std::min(*apiVersion, TAPI_VERSION_2_0);
    return Record(call);
}

LineResult FakeTelephony::NegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low,
                                               std::uint32_t high, std::uint32_t* apiVersion, LINEEXTENSIONID*)
{
    Call call{Step::NegotiateAPIVersion, deviceId};
    call.low = low;
    call.high = high;
    if (Refuses(Step::NegotiateAPIVersion, app, deviceId))
        call.result = LINEERR_INCOMPATIBLEAPIVERSION;
    else
        *apiVersion = high;
    return Record(call);
}

LineResult FakeTelephony::GetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                      std::uint32_t extVersion, std::span<std::byte> record)
{
    Call call{Step::GetDevCaps, deviceId};
    call.apiVersion = apiVersion;
    call.extVersion = extVersion;
    call.totalSize = ReadRecordField(record, 0).value_or(0);
    if (Refuses(Step::GetDevCaps, app, deviceId)) {
        call.result = LINEERR_OPERATIONFAILED;
        return Record(call);
    }
    const Line& line = lines[deviceId];
    call.result = FillWithClaim(record, LineDevCaps::FIXED_SIZE,
                                {RecordString{LineDevCaps::LINE_NAME_SIZE, WideToUtf16(line.name)}},
                                line.extraDevCapsNeeded);
    // LINE_OK also covers a record left without its strings, so the hook may see just the fixed
    // part. A total of 600 in a 1000-byte buffer gives it 600 bytes.
    if (call.result == LINE_OK && line.corruptDevCaps)
        line.corruptDevCaps(record.first(std::min<std::size_t>(call.totalSize, record.size())));
    return Record(call);
}

LineResult FakeTelephony::Open(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                                std::uint32_t extVersion, std::uintptr_t, std::uint32_t privileges,
                                std::uint32_t mediaModes, const void*)
{
    Call call{Step::Open, deviceId};
    call.apiVersion = apiVersion;
    call.extVersion = extVersion;
    call.privileges = privileges;
    call.mediaModes = mediaModes;
    if (Refuses(Step::Open, app, deviceId)) {
        call.result = LINEERR_OPERATIONFAILED;
        return Record(call);
    }
    HLINE handle = m_nextHandle++;
    m_lines[handle] = deviceId;
    *line = handle;
    return Record(call);
}

LineResult FakeTelephony::NegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                               std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion)
{
    Call call{Step::NegotiateExtVersion, deviceId};
    call.apiVersion = apiVersion;
    call.low = low;
    call.high = high;
    if (Refuses(Step::NegotiateExtVersion, app, deviceId))
        call.result = LINEERR_INCOMPATIBLEEXTVERSION;
    else
        *extVersion = high;
    return Record(call);
}

LineResult FakeTelephony::GetGeneralInfo(HLINE handle, std::span<std::byte> record)
{
    Call call{Step::GetGeneralInfo};
    call.totalSize = ReadRecordField(record, 0).value_or(0);
    auto it = m_lines.find(handle);
    if (ShouldFail(Step::GetGeneralInfo) || it == m_lines.end()) {
        call.result = LINEERR_OPERATIONFAILED;
        return Record(call);
    }
    // Set only here, so a refused call is logged with device 0.
    call.device = it->second;
    // The index was checked in Open and is not checked again, so `lines` must not shrink while a
    // handle is open.
    const Line& line = lines[it->second];
    call.result = FillWithClaim(record, LineGeneralInfo::FIXED_SIZE,
                                {
                                    RecordString{LineGeneralInfo::MANUFACTURER_SIZE, WideToUtf16(line.manufacturer)},
                                    RecordString{LineGeneralInfo::MODEL_SIZE, WideToUtf16(line.model)},
                                    RecordString{LineGeneralInfo::REVISION_SIZE, WideToUtf16(line.revision)},
                                    RecordString{LineGeneralInfo::SERIAL_NUMBER_SIZE, WideToUtf16(line.serialNumber)},
                                    RecordString{LineGeneralInfo::SUBSCRIBER_NUMBER_SIZE,
                                                 WideToUtf16(line.subscriberNumber)},
                                },
                                line.extraGeneralInfoNeeded);
    if (call.result == LINE_OK && line.corruptGeneralInfo)
        line.corruptGeneralInfo(record.first(std::min<std::size_t>(call.totalSize, record.size())));
    return Record(call);
}

LineResult FakeTelephony::Close(HLINE line)
{
    Call call{Step::Close};
    // The handle goes even when the call is made to fail: OpenLines() drops, and a second Close of
    // it is refused as unknown.
    bool known = m_lines.erase(line) > 0;
    if (ShouldFail(Step::Close) || !known)
        call.result = LINEERR_INVALLINEHANDLE;
    return Record(call);
}

LineResult FakeTelephony::Shutdown(HLINEAPP app)
{
    Call call{Step::Shutdown};
    // Lines opened through the application stay in m_lines, so OpenLines() still shows those left
    // unclosed at shutdown.
    bool known = m_apps.erase(app) > 0;
    if (ShouldFail(Step::Shutdown) || !known)
        call.result = LINEERR_INVALAPPHANDLE;
    return Record(call);
}
