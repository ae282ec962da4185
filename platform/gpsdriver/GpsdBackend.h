#pragma once
// The real GPS driver: gpsd through libgps. Each open device keeps a background
// connection to gpsd that connects, and reconnects after gpsd stops or
// restarts, without ever blocking the caller; a query copies the latest reports.
// While no connection is up a query gives a record with no validity flags, so
// gpsd behaves like the always-present platform service the dashboard expects.
#include "platform/gpsdriver/GpsDriver.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct GpsdAddress {
    std::string host;
    std::string port; // decimal, 1 to 65535
    // One receiver among several that gpsd serves (its device path); empty: all of them.
    std::string device{};
};

// True for a non-empty host and a port of 1 to 65535 written in decimal digits only.
bool IsValidGpsdAddress(const GpsdAddress& address);

// The gpsd address of the active device profile (gpsdHost, gpsdPort).
GpsdAddress ActiveGpsdAddress();

// "host:port" as the user writes it: an IPv6 host in brackets.
std::string GpsdWhere(const GpsdAddress& address);

// The numeric addresses a host name stands for, in the order to try them; none,
// with the reason in *error, when it does not resolve. The session connects to
// these, so the name is looked up once per attempt, by this step alone, and a
// test can put a lookup of its own in place of the system's.
using GpsdResolver =
    std::function<std::vector<std::string>(const std::string& host, const std::string& port, std::string* error)>;

// The system's lookup (getaddrinfo, TCP, any family).
std::vector<std::string> ResolveGpsdHost(const std::string& host, const std::string& port, std::string* error);

class GpsdSession;

class GpsdDriverBackend final : public IGpsDriverBackend {
public:
    // Connects to the active device's gpsd, read at each open.
    GpsdDriverBackend();
    // Connects to this address, whatever the active device says.
    explicit GpsdDriverBackend(GpsdAddress address);
    // Either of the above, looking the host up with `resolver`.
    GpsdDriverBackend(std::optional<GpsdAddress> address, GpsdResolver resolver);
    ~GpsdDriverBackend() override;

    // Null with GPS_ERROR_INVALID_PARAMETER for an invalid address.
    GpsDeviceHandle OpenDevice(void* hNewLocationData, void* hDeviceStateChange,
                               const wchar_t* szDeviceName, std::uint32_t dwFlags) override;
    // GPS_ERROR_INVALID_HANDLE for a handle this backend did not open (or closed),
    // GPS_ERROR_INVALID_PARAMETER for a record without version 1 and size 344.
    // Reports older than dwMaximumAge milliseconds are left out.
    std::uint32_t GetPosition(GpsDeviceHandle hGPSDevice, GPS_POSITION* pGPSPosition,
                              std::uint32_t dwMaximumAge, std::uint32_t dwFlags) override;
    // Stops the device's connection; GPS_ERROR_INVALID_HANDLE for an unknown handle.
    std::uint32_t CloseDevice(GpsDeviceHandle hGPSDevice) override;
    // GPS_ERROR_INVALID_HANDLE for an unknown handle, GPS_ERROR_INVALID_PARAMETER for a null output.
    std::uint32_t GetSourceState(GpsDeviceHandle hGPSDevice, GpsSourceState* pState) override;
    std::uint32_t GetSatellites(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                                std::vector<SatelliteInfo>* pSatellites) override;
    std::uint32_t GetFixDetails(GpsDeviceHandle hGPSDevice, std::uint32_t dwMaximumAge,
                                FixDetails* pDetails) override;

    // Whether gpsd is reachable on the device's connection: a report has
    // arrived on it (GpsSourceState::reachable).
    bool IsConnected(GpsDeviceHandle hGPSDevice);

private:
    std::shared_ptr<GpsdSession> Find(GpsDeviceHandle handle);

    std::optional<GpsdAddress> m_fixedAddress;
    GpsdResolver m_resolver;
    std::mutex m_mutex;
    std::map<GpsDeviceHandle, std::shared_ptr<GpsdSession>> m_sessions;
};
