#pragma once
// An in-process telephony service for tests: line devices given directly, any
// step made to fail on any call, any needed size reported, records corrupted at
// will, and every call recorded with the arguments it carried.
#include "platform/telephony/Telephony.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

class FakeTelephony final : public ITelephony {
public:
    enum class Step { InitializeEx, NegotiateAPIVersion, GetDevCaps, Open, NegotiateExtVersion, GetGeneralInfo,
                      Close, Shutdown };

    struct Line {
        std::wstring name;
        std::wstring manufacturer;
        std::wstring model;
        std::wstring revision;
        std::wstring serialNumber; // empty: absent from the record (size 0)
        std::wstring subscriberNumber;
        // Bytes the service claims to need beyond what its strings take.
        std::uint32_t extraDevCapsNeeded = 0;
        std::uint32_t extraGeneralInfoNeeded = 0;
        // Applied to a record after it was filled, to make it malformed.
        std::function<void(std::span<std::byte>)> corruptDevCaps;
        std::function<void(std::span<std::byte>)> corruptGeneralInfo;
    };

    struct Call {
        Step step = Step::InitializeEx;
        std::uint32_t device = 0;     // device index, where the call names one
        std::uint32_t totalSize = 0;  // record calls: the caller's total size
        std::uint32_t apiVersion = 0; // as passed (InitializeEx: on input)
        std::uint32_t low = 0, high = 0;
        std::uint32_t extVersion = 0;
        std::uint32_t privileges = 0, mediaModes = 0;
        std::uint32_t options = 0; // InitializeEx: parameter options; total size in totalSize
        std::wstring appName = {};
        LineResult result = 0;
        Call(Step s = Step::InitializeEx, std::uint32_t d = 0) : step(s), device(d) {}
    };

    std::vector<Line> lines;
    std::vector<Call> calls;

    // Makes the step fail on its callIndex-th call (0 first), or on every call (-1).
    void FailStep(Step step, int callIndex = -1);

    int CallCount(Step step) const;
    std::vector<Call> CallsOf(Step step) const;
    std::size_t OpenApplications() const { return m_apps.size(); }
    std::size_t OpenLines() const { return m_lines.size(); }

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

private:
    // Counts the call and tells whether it is made to fail.
    bool ShouldFail(Step step);
    // A call naming an application's device fails when made to, or when the
    // handle or the device is unknown.
    bool Refuses(Step step, HLINEAPP app, std::uint32_t deviceId);
    LineResult Record(Call call);

    std::map<Step, std::set<int>> m_failing; // -1: every call
    std::map<Step, int> m_counts;
    std::set<HLINEAPP> m_apps;
    std::map<HLINE, std::uint32_t> m_lines; // handle -> device
    std::uint32_t m_nextHandle = 100;
};

// Installs a service for the lifetime of a scope.
class ScopedTelephony {
public:
    explicit ScopedTelephony(ITelephony& service) { SetTelephonyForTesting(&service); }
    ~ScopedTelephony() { SetTelephonyForTesting(nullptr); }
    ScopedTelephony(const ScopedTelephony&) = delete;
    ScopedTelephony& operator=(const ScopedTelephony&) = delete;
};
