#pragma once
// The GPS Intermediate Driver's three operations, with a thread's last error
// for the reason of a failure. The operations go to an installable backend, so
// a test can put an in-process driver in place of the real one (gpsd).
#include "core/FixDetails.h"
#include "core/SatelliteInfo.h"
#include "platform/gpsdriver/GpsPosition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An open device; null is no device.
using GpsDeviceHandle = void*;

// Win32 error codes the driver layer reports.
inline constexpr std::uint32_t GPS_ERROR_SUCCESS = 0;
inline constexpr std::uint32_t GPS_ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t GPS_ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t GPS_ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t GPS_ERROR_NOT_SUPPORTED = 50;
inline constexpr std::uint32_t GPS_ERROR_BAD_NET_NAME = 67;

// The most satellites one sky report lists: gpsd keeps one entry per tracked
// signal, 140 for today's multi-band receivers.
inline constexpr int GPS_MAX_SKY_SATELLITES = 140;

// What the driver knows of its source, beyond the position record.
struct GpsSourceState {
    // A report has arrived on the current connection. False before the first,
    // after a connection attempt that ended with none, and once the connection is lost.
    bool reachable = false;
    // Receivers the daemon reports active (the named one only, when a device
    // was named); -1 while it has not said.
    int receivers = -1;
    // Milliseconds since the last position report with a fix (2D or 3D), since
    // the last position report of any mode, and since the last sky report;
    // -1 for none on this connection.
    std::int64_t fixAgeMs = -1;
    std::int64_t reportAgeMs = -1;
    std::int64_t skyAgeMs = -1;
    // Milliseconds since the current connection's first report; -1 while not reachable.
    std::int64_t reachableForMs = -1;
    // The daemon's address as the user wrote it, "host:port" (an IPv6 host in brackets).
    std::string where;
};

// The calling thread's last error, as GetLastError/SetLastError keep it.
std::uint32_t GPSGetLastError();
void GPSSetLastError(std::uint32_t error);

// The operations as the platform declares them. The event handles are accepted
// and ignored (no notifications are delivered); the device name selects nothing.
// Open returns null on failure with the reason in the last error. GetPosition
// returns 0 when the record was filled, otherwise a Win32 error code (the
// receiver reads the result as a signed 32-bit status). Close returns 0 on
// success, otherwise the error code, which is also the last error.
GpsDeviceHandle GPSOpenDevice(void* hNewLocationData, void* hDeviceStateChange,
                              const wchar_t* szDeviceName, std::uint32_t dwFlags);
std::uint32_t GPSGetPosition(GpsDeviceHandle hGPSDevice, GPS_POSITION* pGPSPosition,
                             std::uint32_t dwMaximumAge, std::uint32_t dwFlags);
std::uint32_t GPSCloseDevice(GpsDeviceHandle hGPSDevice);

// Beyond the platform's three: the source's state, and every satellite of the
// newest sky report (used ones first, then the others, each in the daemon's
// order; at most GPS_MAX_SKY_SATELLITES), empty when that report is older than
// dwMaximumAge milliseconds or the connection is lost. Both return 0 when they
// filled their output, GPS_ERROR_NOT_SUPPORTED from a driver without them.
std::uint32_t GPSGetSourceState(GpsDeviceHandle hGPSDevice, GpsSourceState* pState);
std::uint32_t GPSGetSatellites(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                               std::vector<SatelliteInfo>* pSatellites);
// What the record cannot carry (FixDetails): the newest position report's details
// and the newest sky report's dilutions, each unknown when older than dwMaximumAge
// milliseconds or the connection is lost. 0 when filled, GPS_ERROR_NOT_SUPPORTED
// from a driver without it.
std::uint32_t GPSGetFixDetails(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge, FixDetails* pDetails);

// A driver behind the three operations. Implementations set the last error
// themselves where the operation reports one.
class IGpsDriverBackend {
public:
    virtual ~IGpsDriverBackend() = default;
    virtual GpsDeviceHandle OpenDevice(void* hNewLocationData, void* hDeviceStateChange,
                                       const wchar_t* szDeviceName, std::uint32_t dwFlags) = 0;
    virtual std::uint32_t GetPosition(GpsDeviceHandle hGPSDevice, GPS_POSITION* pGPSPosition,
                                      std::uint32_t dwMaximumAge, std::uint32_t dwFlags) = 0;
    virtual std::uint32_t CloseDevice(GpsDeviceHandle hGPSDevice) = 0;
    // A driver that knows no more than the position record keeps these.
    virtual std::uint32_t GetSourceState(GpsDeviceHandle, GpsSourceState*)
    {
        GPSSetLastError(GPS_ERROR_NOT_SUPPORTED);
        return GPS_ERROR_NOT_SUPPORTED;
    }
    virtual std::uint32_t GetSatellites(GpsDeviceHandle, std::uint32_t, std::vector<SatelliteInfo>*)
    {
        GPSSetLastError(GPS_ERROR_NOT_SUPPORTED);
        return GPS_ERROR_NOT_SUPPORTED;
    }
    virtual std::uint32_t GetFixDetails(GpsDeviceHandle, std::uint32_t, FixDetails*)
    {
        GPSSetLastError(GPS_ERROR_NOT_SUPPORTED);
        return GPS_ERROR_NOT_SUPPORTED;
    }
};

// Installs the backend the operations use from now on and returns the one it
// replaces; null restores the real one (gpsd at the active device's address).
std::shared_ptr<IGpsDriverBackend> InstallGpsDriverBackend(std::shared_ptr<IGpsDriverBackend> backend);

// Installs a backend for the lifetime of this object, then puts back the previous one.
class ScopedGpsDriverBackend {
public:
    explicit ScopedGpsDriverBackend(std::shared_ptr<IGpsDriverBackend> backend)
        : m_previous(InstallGpsDriverBackend(std::move(backend)))
    {
    }
    ~ScopedGpsDriverBackend() { InstallGpsDriverBackend(std::move(m_previous)); }
    ScopedGpsDriverBackend(const ScopedGpsDriverBackend&) = delete;
    ScopedGpsDriverBackend& operator=(const ScopedGpsDriverBackend&) = delete;

private:
    std::shared_ptr<IGpsDriverBackend> m_previous;
};
