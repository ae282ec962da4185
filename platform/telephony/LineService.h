#pragma once
// The telephony service proper: application and line handles, version
// negotiation and the two records, over the line devices of a source. Each
// application handle works on the list of lines taken when it was initialised.
#include "platform/telephony/LineDevices.h"
#include "platform/telephony/Telephony.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class LineService final : public ITelephony {
public:
    using SourceFactory = std::function<std::unique_ptr<ILineDeviceSource>()>;
    explicit LineService(SourceFactory makeSource);

    LineResult InitializeEx(HLINEAPP* app, const std::wstring& appName, std::uint32_t* numDevices,
                            std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params) override;
    LineResult NegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low, std::uint32_t high,
                                   std::uint32_t* apiVersion, LINEEXTENSIONID* extensionId) override;
    LineResult GetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion, std::uint32_t extVersion,
                          std::span<std::byte> record) override;
    LineResult Open(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                    std::uint32_t extVersion, std::uintptr_t callbackInstance, std::uint32_t privileges,
                    std::uint32_t mediaModes, const void* callParams) override;
    LineResult NegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                   std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion) override;
    LineResult GetGeneralInfo(HLINE line, std::span<std::byte> record) override;
    LineResult Close(HLINE line) override;
    LineResult Shutdown(HLINEAPP app) override;

    // Handles still open, for tests that check nothing is left behind.
    std::size_t OpenApplications() const;
    std::size_t OpenLines() const;

private:
    struct Application {
        std::vector<LineDevice> lines;
        std::map<std::uint32_t, bool> extensionNegotiated; // by device index
    };
    struct OpenLine {
        HLINEAPP app;
        std::uint32_t deviceId;
    };

    // The application and one of its devices, or the error naming the bad
    // handle or device. The caller holds m_mutex.
    LineResult FindDevice(HLINEAPP app, std::uint32_t deviceId, Application** application);

    SourceFactory m_makeSource;
    mutable std::mutex m_mutex;
    std::map<HLINEAPP, Application> m_apps;
    std::map<HLINE, OpenLine> m_lines;
    std::uint32_t m_nextHandle = 1;
};
