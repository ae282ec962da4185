/*
 * Routes each driver call to the backend current at that moment: the installed one, or a shared
 * gpsd backend when none is installed. The choice is made anew per call, so a handle goes to
 * whatever backend is current then, and a device has to be closed under the same installation that
 * opened it.
 */
#include "platform/gpsdriver/GpsDriver.h"

#include "platform/gpsdriver/GpsdBackend.h"

#include <mutex>

namespace {

// One value per thread; a call that succeeds does not clear it here, so read it only after a
// failure, on the thread that made the call.
thread_local std::uint32_t t_lastError = 0;

std::mutex g_backendMutex;
std::shared_ptr<IGpsDriverBackend> g_installed; // null: the real one

// Returns an owning copy, so a call already under way keeps its backend alive when another thread
// installs a different one.
std::shared_ptr<IGpsDriverBackend> CurrentBackend()
{
    std::lock_guard lock(g_backendMutex);
    if (g_installed)
        return g_installed;
    // Built on first use and kept for the process, as the platform's driver would be.
    static const std::shared_ptr<IGpsDriverBackend> real = std::make_shared<GpsdDriverBackend>();
    return real;
}

} // namespace

std::uint32_t GPSGetLastError() { return t_lastError; }

void GPSSetLastError(std::uint32_t error) { t_lastError = error; }

std::shared_ptr<IGpsDriverBackend> InstallGpsDriverBackend(std::shared_ptr<IGpsDriverBackend> backend)
{
    std::lock_guard lock(g_backendMutex);
    // Moving the old backend out leaves nothing to destroy under the lock.
    std::shared_ptr<IGpsDriverBackend> previous = std::move(g_installed);
    g_installed = std::move(backend);
    return previous;
}

GpsDeviceHandle GPSOpenDevice(void* hNewLocationData, void* hDeviceStateChange, const wchar_t* szDeviceName,
                              std::uint32_t dwFlags)
{
    return CurrentBackend()->OpenDevice(hNewLocationData, hDeviceStateChange, szDeviceName, dwFlags);
}

std::uint32_t GPSGetPosition(GpsDeviceHandle hGPSDevice, GPS_POSITION* pGPSPosition, std::uint32_t dwMaximumAge,
                             std::uint32_t dwFlags)
{
    return CurrentBackend()->GetPosition(hGPSDevice, pGPSPosition, dwMaximumAge, dwFlags);
}

std::uint32_t GPSCloseDevice(GpsDeviceHandle hGPSDevice)
{
    return CurrentBackend()->CloseDevice(hGPSDevice);
}

std::uint32_t GPSGetSourceState(GpsDeviceHandle hGPSDevice, GpsSourceState* pState)
{
    return CurrentBackend()->GetSourceState(hGPSDevice, pState);
}

std::uint32_t GPSGetSatellites(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                               std::vector<SatelliteInfo>* pSatellites)
{
    return CurrentBackend()->GetSatellites(hGPSDevice, dwMaximumAge, pSatellites);
}

std::uint32_t GPSGetFixDetails(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge, FixDetails* pDetails)
{
    return CurrentBackend()->GetFixDetails(hGPSDevice, dwMaximumAge, pDetails);
}
