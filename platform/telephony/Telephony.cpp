/*
 * Forwards the free line functions to one process-wide service: the test service if one is
 * installed, otherwise a LineService built on first use. The choice is made on every call, and
 * handles are known only to the service that issued them, so swapping services between
 * lineInitializeEx and lineShutdown leaves the old handles behind.
 */
#include "platform/telephony/Telephony.h"

#include "platform/telephony/LineService.h"

#include "platform/device/ActiveDevice.h"

#include <atomic>

namespace {

std::atomic<ITelephony*> g_testService{nullptr};

// The static is constructed once, even with concurrent first calls, and keeps its handles while a
// test service stands in for it.
ITelephony& Service()
{
    if (ITelephony* service = g_testService.load())
        return *service;
    // The backend is chosen afresh at every initialisation, so a profile set
    // after start-up is honoured.
    static LineService service(MakeLineSourceForActiveDevice);
    return service;
}

} // namespace

void SetTelephonyForTesting(ITelephony* service) { g_testService.store(service); }

// Names the configured source without contacting it, so "ModemManager" does not mean that a modem
// was found.
std::string TelephonyIdentitySource()
{
    if (g_testService.load())
        return "a test service";
    switch (ActiveDevice().identitySource) {
    case IdentitySource::ModemManager:
        return "ModemManager";
    case IdentitySource::Profile:
        return "the device profile";
    // Leaves the switch for the shared fallback text below.
    case IdentitySource::None:
        break;
    }
    return "none (no telephony line)";
}

// The instance and callback arguments are ignored; nothing is passed on to the service for them.
LineResult lineInitializeEx(HLINEAPP* app, void*, void*, const std::wstring& appName, std::uint32_t* numDevices,
                            std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params)
{
    return Service().InitializeEx(app, appName, numDevices, apiVersion, params);
}

LineResult lineNegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low, std::uint32_t high,
                                   std::uint32_t* apiVersion, LINEEXTENSIONID* extensionId)
{
    return Service().NegotiateAPIVersion(app, deviceId, low, high, apiVersion, extensionId);
}

LineResult lineGetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion, std::uint32_t extVersion,
                          std::span<std::byte> devCaps)
{
    return Service().GetDevCaps(app, deviceId, apiVersion, extVersion, devCaps);
}

LineResult lineOpen(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                    std::uint32_t extVersion, std::uintptr_t callbackInstance, std::uint32_t privileges,
                    std::uint32_t mediaModes, const void* callParams)
{
    return Service().Open(app, deviceId, line, apiVersion, extVersion, callbackInstance, privileges, mediaModes,
                          callParams);
}

LineResult lineNegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                   std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion)
{
    return Service().NegotiateExtVersion(app, deviceId, apiVersion, low, high, extVersion);
}

LineResult lineGetGeneralInfo(HLINE line, std::span<std::byte> generalInfo)
{
    return Service().GetGeneralInfo(line, generalInfo);
}

LineResult lineClose(HLINE line) { return Service().Close(line); }

// Also invalidates the application's open line handles when LineService is answering, so a later
// lineClose on one of them fails.
LineResult lineShutdown(HLINEAPP app) { return Service().Shutdown(app); }
