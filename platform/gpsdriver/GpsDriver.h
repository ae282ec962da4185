#pragma once
// The GPS Intermediate Driver's three operations, with a thread's last error
// for the reason of a failure. The operations go to an installable backend, so
// a test can put an in-process driver in place of the real one (gpsd).
#include "platform/gpsdriver/GpsPosition.h"

#include <cstdint>
#include <memory>

// An open device; null is no device.
using GpsDeviceHandle = void*;

// Win32 error codes the driver layer reports.
inline constexpr std::uint32_t GPS_ERROR_SUCCESS = 0;
inline constexpr std::uint32_t GPS_ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t GPS_ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t GPS_ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t GPS_ERROR_BAD_NET_NAME = 67;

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
