/*
 * Maps driver calls onto GpsdSession objects, one per open device, held in a map keyed by the
 * session's own address, which serves as the handle. Opening checks the gpsd address and creates a
 * session. Queries find it under m_mutex, then work on a shared reference with the lock released.
 * Closing removes it from the map before stopping it. Driver operations that fail store the error
 * code for the calling thread.
 */
#include "platform/gpsdriver/GpsdBackend.h"

#include "platform/device/ActiveDevice.h"
#include "platform/gpsdriver/GpsdSession.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

bool IsValidGpsdAddress(const GpsdAddress& address)
{
    // Five characters at most keeps the sum below far from overflow: "00080" passes as 80, "65536"
    // fails the range check, and "000080" is refused for its length.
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

std::string GpsdWhere(const GpsdAddress& address)
{
    // A colon in the host marks an IPv6 literal, whose end would otherwise run into the port:
    // "::1" and "2947" give "[::1]:2947".
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

std::vector<std::string> ResolveGpsdHost(const std::string& host, const std::string& port, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the lookup may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        // EAI_SYSTEM only says that the cause is in errno, so the text comes from there.
        if (error)
            *error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return {};
    }
    std::vector<std::string> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST];
        // The numeric form needs no reverse lookup; an entry that cannot be converted is skipped.
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        // A linear search drops duplicates while keeping the system's order of preference, which a
        // sorted set would lose.
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    // Reached with an empty list when the lookup succeeded but no entry could be converted.
    if (addresses.empty() && error)
        *error = "no address";
    return addresses;
}

GpsdDriverBackend::GpsdDriverBackend() : m_resolver(ResolveGpsdHost) {}

GpsdDriverBackend::GpsdDriverBackend(GpsdAddress address)
    : m_fixedAddress(std::move(address)), m_resolver(ResolveGpsdHost)
{
}

// An empty address means the active device's, and an empty resolver falls back to the system
// lookup, since calling an empty std::function throws.
GpsdDriverBackend::GpsdDriverBackend(std::optional<GpsdAddress> address, GpsdResolver resolver)
    : m_fixedAddress(std::move(address)), m_resolver(resolver ? std::move(resolver) : GpsdResolver(ResolveGpsdHost))
{
}

GpsdDriverBackend::~GpsdDriverBackend()
{
    std::map<GpsDeviceHandle, std::shared_ptr<GpsdSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Swapping the sessions out lets them be stopped without holding m_mutex.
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
        session = std::make_shared<GpsdSession>(std::move(address), m_resolver);
    } catch (const std::system_error&) {
        // A failure to start a thread, for one, arrives as system_error; it is reported as a lack
        // of resources, like bad_alloc.
        GPSSetLastError(GPS_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    } catch (const std::bad_alloc&) {
        GPSSetLastError(GPS_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move below empties the pointer. The address stays unique while the map owns
    // the session.
    GpsDeviceHandle handle = session.get();
    std::lock_guard lock(m_mutex);
    m_sessions.emplace(handle, std::move(session));
    return handle;
}

// The returned copy keeps the session alive for the caller even if another thread closes the
// device meanwhile. Null for an unknown handle, without setting the last error.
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
    // The handle is checked first, so a bad handle with a null record reports the handle. Version
    // and size must match before anything is written to the caller's memory.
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
    // Declared outside the locked block so that the session outlives its map entry. If two threads
    // close the same handle, only one finds it and stops it; the other gets
    // GPS_ERROR_INVALID_HANDLE.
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
    // Runs after the lock is released, so other devices stay usable meanwhile. A query that found
    // the session earlier may still be using it.
    session->Stop();
    return GPS_ERROR_SUCCESS;
}

// On either error *pState keeps its old contents.
std::uint32_t GpsdDriverBackend::GetSourceState(GpsDeviceHandle hGPSDevice, GpsSourceState* pState)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    if (!session) {
        GPSSetLastError(GPS_ERROR_INVALID_HANDLE);
        return GPS_ERROR_INVALID_HANDLE;
    }
    if (pState == nullptr) {
        GPSSetLastError(GPS_ERROR_INVALID_PARAMETER);
        return GPS_ERROR_INVALID_PARAMETER;
    }
    *pState = session->SourceState();
    return GPS_ERROR_SUCCESS;
}

// Success replaces the caller's whole list, and an empty list still counts as success.
std::uint32_t GpsdDriverBackend::GetSatellites(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                                               std::vector<SatelliteInfo>* pSatellites)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    if (!session) {
        GPSSetLastError(GPS_ERROR_INVALID_HANDLE);
        return GPS_ERROR_INVALID_HANDLE;
    }
    if (pSatellites == nullptr) {
        GPSSetLastError(GPS_ERROR_INVALID_PARAMETER);
        return GPS_ERROR_INVALID_PARAMETER;
    }
    *pSatellites = session->Satellites(std::chrono::milliseconds(dwMaximumAge));
    return GPS_ERROR_SUCCESS;
}

std::uint32_t GpsdDriverBackend::GetFixDetails(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                                               FixDetails* pDetails)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    if (!session) {
        GPSSetLastError(GPS_ERROR_INVALID_HANDLE);
        return GPS_ERROR_INVALID_HANDLE;
    }
    if (pDetails == nullptr) {
        GPSSetLastError(GPS_ERROR_INVALID_PARAMETER);
        return GPS_ERROR_INVALID_PARAMETER;
    }
    *pDetails = session->Details(std::chrono::milliseconds(dwMaximumAge));
    return GPS_ERROR_SUCCESS;
}

// An unknown handle reads as not connected and leaves the last error alone, unlike the driver
// operations.
bool GpsdDriverBackend::IsConnected(GpsDeviceHandle hGPSDevice)
{
    std::shared_ptr<GpsdSession> session = Find(hGPSDevice);
    return session && session->IsConnected();
}
