#pragma once
// The telephony service in the shape the identity query expects: an application
// handle, numbered line devices with a capabilities record (the line name), and
// the cellular general-information record of an open line. Records are byte
// buffers whose leading total/needed/used size fields work the usual way: the
// caller sets the total size, the service never writes past it and reports the
// size it needed.
//
// Strings inside records are wide strings of 16-bit code units (UTF-16, native
// byte order), terminated by a zero unit that their size in bytes includes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using HLINEAPP = std::uint32_t; // 0: none
using HLINE = std::uint32_t;    // 0: none
using LineResult = std::int32_t; // 0 success, negative LINEERR_ values

inline constexpr LineResult LINE_OK = 0;
inline constexpr LineResult LINEERR_BADDEVICEID = static_cast<LineResult>(0x80000002u);
inline constexpr LineResult LINEERR_INCOMPATIBLEAPIVERSION = static_cast<LineResult>(0x8000000Cu);
inline constexpr LineResult LINEERR_INCOMPATIBLEEXTVERSION = static_cast<LineResult>(0x8000000Du);
inline constexpr LineResult LINEERR_INVALAPPHANDLE = static_cast<LineResult>(0x80000015u);
inline constexpr LineResult LINEERR_INVALLINEHANDLE = static_cast<LineResult>(0x8000002Bu);
inline constexpr LineResult LINEERR_INVALPARAM = static_cast<LineResult>(0x80000032u);
inline constexpr LineResult LINEERR_INVALPOINTER = static_cast<LineResult>(0x80000035u);
inline constexpr LineResult LINEERR_INVALPRIVSELECT = static_cast<LineResult>(0x80000039u);
inline constexpr LineResult LINEERR_NODEVICE = static_cast<LineResult>(0x80000043u);
inline constexpr LineResult LINEERR_OPERATIONFAILED = static_cast<LineResult>(0x80000048u);
inline constexpr LineResult LINEERR_OPERATIONUNAVAIL = static_cast<LineResult>(0x80000049u);
inline constexpr LineResult LINEERR_STRUCTURETOOSMALL = static_cast<LineResult>(0x8000004Du);

inline constexpr std::uint32_t TAPI_VERSION_1_0 = 0x10000;
inline constexpr std::uint32_t TAPI_VERSION_2_0 = 0x20000;
inline constexpr std::uint32_t CELLULAR_EXTENSION_VERSION = 0x10000;

inline constexpr std::uint32_t LINEINITIALIZEEXOPTION_USEHIDDENWINDOW = 1;
inline constexpr std::uint32_t LINEINITIALIZEEXOPTION_USEEVENT = 2;
inline constexpr std::uint32_t LINECALLPRIVILEGE_NONE = 1;
inline constexpr std::uint32_t LINECALLPRIVILEGE_MONITOR = 2;
inline constexpr std::uint32_t LINECALLPRIVILEGE_OWNER = 4;
inline constexpr std::uint32_t LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;
inline constexpr std::uint32_t LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr std::uint32_t STRINGFORMAT_UNICODE = 2;

// Initialisation parameters: 24 bytes, only the total size and options are read.
struct LINEINITIALIZEEXPARAMS {
    std::uint32_t dwTotalSize;
    std::uint32_t dwNeededSize;
    std::uint32_t dwUsedSize;
    std::uint32_t dwOptions;
    std::uint32_t hEvent; // the event handle a real service would hand back; unused
    std::uint32_t dwCompletionKey;
};
static_assert(sizeof(LINEINITIALIZEEXPARAMS) == 24);

struct LINEEXTENSIONID {
    std::uint32_t dwExtensionID0;
    std::uint32_t dwExtensionID1;
    std::uint32_t dwExtensionID2;
    std::uint32_t dwExtensionID3;
};

// LINEDEVCAPS: a 292-byte fixed part, the variable part after it. Byte offsets.
namespace LineDevCaps {
inline constexpr std::uint32_t FIXED_SIZE = 292;
inline constexpr std::uint32_t TOTAL_SIZE = 0;
inline constexpr std::uint32_t NEEDED_SIZE = 4;
inline constexpr std::uint32_t USED_SIZE = 8;
inline constexpr std::uint32_t PROVIDER_INFO_SIZE = 12;
inline constexpr std::uint32_t PROVIDER_INFO_OFFSET = 16;
inline constexpr std::uint32_t PERMANENT_LINE_ID = 28;
inline constexpr std::uint32_t LINE_NAME_SIZE = 32;
inline constexpr std::uint32_t LINE_NAME_OFFSET = 36;
inline constexpr std::uint32_t STRING_FORMAT = 40;
} // namespace LineDevCaps

// LINEGENERALINFO of the cellular extension: 13 uint32 fields, then the strings.
namespace LineGeneralInfo {
inline constexpr std::uint32_t FIXED_SIZE = 52;
inline constexpr std::uint32_t TOTAL_SIZE = 0;
inline constexpr std::uint32_t NEEDED_SIZE = 4;
inline constexpr std::uint32_t USED_SIZE = 8;
inline constexpr std::uint32_t MANUFACTURER_SIZE = 12; // offset field follows at +4
inline constexpr std::uint32_t MODEL_SIZE = 20;
inline constexpr std::uint32_t REVISION_SIZE = 28;
inline constexpr std::uint32_t SERIAL_NUMBER_SIZE = 36;
inline constexpr std::uint32_t SUBSCRIBER_NUMBER_SIZE = 44;
} // namespace LineGeneralInfo

// The operations of the service. The process-wide one is chosen from the active
// device profile; a test may install its own (SetTelephonyForTesting).
class ITelephony {
public:
    virtual ~ITelephony() = default;
    virtual LineResult InitializeEx(HLINEAPP* app, const std::wstring& appName, std::uint32_t* numDevices,
                                    std::uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params) = 0;
    virtual LineResult NegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low,
                                           std::uint32_t high, std::uint32_t* apiVersion,
                                           LINEEXTENSIONID* extensionId) = 0;
    virtual LineResult GetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                  std::uint32_t extVersion, std::span<std::byte> record) = 0;
    virtual LineResult Open(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                            std::uint32_t extVersion, std::uintptr_t callbackInstance, std::uint32_t privileges,
                            std::uint32_t mediaModes, const void* callParams) = 0;
    virtual LineResult NegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                           std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion) = 0;
    virtual LineResult GetGeneralInfo(HLINE line, std::span<std::byte> record) = 0;
    virtual LineResult Close(HLINE line) = 0;
    virtual LineResult Shutdown(HLINEAPP app) = 0;
};

// Installs a service for this process in place of the profile's (nullptr restores
// it). The caller keeps ownership and must outlive its use.
void SetTelephonyForTesting(ITelephony* service);

// Where the handset's identity comes from, for a notice: "ModemManager", "the
// device profile", "none (no telephony line)", or "a test service".
std::string TelephonyIdentitySource();

// The service calls. The record spans are the caller's buffers: their total-size
// field must not exceed the span, or the call fails with LINEERR_INVALPOINTER.
LineResult lineInitializeEx(HLINEAPP* app, void* instance, void* callback, const std::wstring& appName,
                            std::uint32_t* numDevices, std::uint32_t* apiVersion,
                            LINEINITIALIZEEXPARAMS* params);
LineResult lineNegotiateAPIVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t low, std::uint32_t high,
                                   std::uint32_t* apiVersion, LINEEXTENSIONID* extensionId);
LineResult lineGetDevCaps(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion, std::uint32_t extVersion,
                          std::span<std::byte> devCaps);
LineResult lineOpen(HLINEAPP app, std::uint32_t deviceId, HLINE* line, std::uint32_t apiVersion,
                    std::uint32_t extVersion, std::uintptr_t callbackInstance, std::uint32_t privileges,
                    std::uint32_t mediaModes, const void* callParams);
LineResult lineNegotiateExtVersion(HLINEAPP app, std::uint32_t deviceId, std::uint32_t apiVersion,
                                   std::uint32_t low, std::uint32_t high, std::uint32_t* extVersion);
LineResult lineGetGeneralInfo(HLINE line, std::span<std::byte> generalInfo);
LineResult lineClose(HLINE line);
LineResult lineShutdown(HLINEAPP app);
