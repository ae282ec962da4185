#pragma once
// The handset's identity strings, read from the telephony line named
// "Cellular Line" through the cellular general-information query. The receiver
// asks for the serial number (IMEI) to recognise the one handset model that
// needs the serial NMEA source.
#include "platform/telephony/Telephony.h"

#include <cstdint>
#include <string>

// Shared by every CDeviceIdentity; the five strings change only when a query succeeds.
extern std::wstring g_pszTapiAppName;
extern std::wstring g_strManufacturer;
extern std::wstring g_strModel;
extern std::wstring g_strRevision;
extern std::wstring g_strSerialNumber;
extern std::wstring g_strSubscriberNumber;

class CDeviceIdentity {
public:
    CDeviceIdentity();  // sets the application name and queries once
    ~CDeviceIdentity();
    // Queries again; the serial number of the last successful query, or empty.
    std::wstring GetSerialNumber();
};

// The index of the last line device whose name equals lineName exactly, or -1.
int FindLineDevice(HLINEAPP hLineApp, std::uint32_t numDevices, std::uint32_t lowVersion,
                   std::uint32_t highVersion, const std::wstring& lineName);

// One whole telephony session: true when the five strings were refreshed.
bool QueryLineGeneralInfo();
