#include "platform/gpsdriver/GpsdBackend.h"

#include "platform/device/ActiveDevice.h"
#include "platform/gpsdriver/GpsdSession.h"

#include <cstring>
#include <system_error>

bool IsValidGpsdAddress(const GpsdAddress& address)
{
    if (address.host.empty() || address.port.empty() || address.port.size() > 5)
        return false;
    unsigned long port = 0;
    for (char c : address.port) {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    return port >= 1 && port <= 65535;
}

GpsdAddress ActiveGpsdAddress()
{
    const DeviceProfile& device = ActiveDevice();
    return {device.gpsdHost, std::to_string(device.gpsdPort), device.gpsdDevice};
}

GpsdDriverBackend::GpsdDriverBackend() = default;

GpsdDriverBackend::GpsdDriverBackend(GpsdAddress address) : m_fixedAddress(std::move(address)) {}

GpsdDriverBackend::~GpsdDriverBackend()
{
    std::map<GpsDeviceHandle, std::shared_ptr<GpsdSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        sessions.swap(m_sessions);
    }
    for (auto& [handle, session] : sessions)
        session->Stop();
}

GpsDeviceHandle GpsdDriverBackend::OpenDevice(void*, void*, const wchar_t*, std::uint32_t)
{
    GpsdAddress address = m_fixedAddress ? *m_fixedAddress : ActiveGpsdAddress();
    if (!IsValidGpsdAddress(address)) {
        GPSSetLastError(GPS_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<GpsdSession> session;
    try {
        session = std::make_shared<GpsdSession>(std::move(address));
    } catch (const std::system_error&) {
        GPSSetLastError(GPS_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    } catch (const std::bad_alloc&) {
        GPSSetLastError(GPS_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GpsDeviceHandle handle = session.get();
    std::lock_guard lock(m_mutex);
    m_sessions.emplace(handle, std::move(session));
    return handle;
}

std::shared_ptr<GpsdSession> GpsdDriverBackend::Find(GpsDeviceHandle handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(handle);
    return it == m_sessions.end() ? nullptr : it->second;
}

std::uint32_t GpsdDriverBackend::GetPosition(GpsDeviceHandle hGPSDevice, GPS_POSITION* pGPSPosition,
                                              std::uint32_t dwMaximumAge, std::uint32_t)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    if (!session) {
        GPSSetLastError(GPS_ERROR_INVALID_HANDLE);
        return GPS_ERROR_INVALID_HANDLE;
    }
    if (pGPSPosition == nullptr || pGPSPosition->dwVersion != GPS_VERSION_1
        || pGPSPosition->dwSize != sizeof(GPS_POSITION)) {
        GPSSetLastError(GPS_ERROR_INVALID_PARAMETER);
        return GPS_ERROR_INVALID_PARAMETER;
    }
    session->Snapshot(*pGPSPosition, std::chrono::milliseconds(dwMaximumAge));
    return GPS_ERROR_SUCCESS;
}

std::uint32_t GpsdDriverBackend::CloseDevice(GpsDeviceHandle hGPSDevice)
{
    std::shared_ptr<GpsdSession> session;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sessions.find(hGPSDevice);
        if (it != m_sessions.end()) {
            session = std::move(it->second);
            m_sessions.erase(it);
        }
    }
    if (!session) {
        GPSSetLastError(GPS_ERROR_INVALID_HANDLE);
        return GPS_ERROR_INVALID_HANDLE;
    }
    session->Stop();
    return GPS_ERROR_SUCCESS;
}

bool GpsdDriverBackend::IsConnected(GpsDeviceHandle hGPSDevice)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    return session && session->IsConnected();
}
