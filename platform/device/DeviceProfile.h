#pragma once
// The emulated handheld: what the original platform would have answered about
// its screen, shell, telephony line, COM ports and GPS service. One profile is
// active per process (ActiveDevice.h); the application's own logic never sees it.
#include <cstdint>
#include <map>
#include <string>

enum class IdentitySource {
    None,         // no telephony line: empty serial number
    ModemManager, // modems on the D-Bus system bus, each a "Cellular Line"
    Profile,      // the identity strings below
};

struct DeviceIdentityStrings {
    std::string manufacturer;
    std::string model;
    std::string revision;
    std::string serialNumber; // IMEI
    std::string subscriberNumber;
};

struct DeviceProfile {
    std::string name = "default";

    // Display
    int screenWidth = 480;
    int screenHeight = 640;
    int orientationDegrees = 0; // 0, 90, 180 or 270
    // Whether the size above was asked for (a [Display] size, or a base made for its
    // size); otherwise a full-screen window takes the display's own.
    bool screenSizeGiven = false;

    // Shell: "PocketPC" or "Smartphone"; empty makes the platform-type query fail.
    std::string platformType = "PocketPC";
    std::uint32_t osMajor = 5;
    std::uint32_t osMinor = 2;

    // Telephony
    IdentitySource identitySource = IdentitySource::None;
    DeviceIdentityStrings identity;

    // Serial ports: "COM4:" -> "/dev/ttyUSB0". A name without a mapping does not open.
    std::map<std::string, std::string> portMap;

    // GPS service (gpsd)
    std::string gpsdHost = "127.0.0.1";
    std::uint16_t gpsdPort = 2947;
    std::string gpsdDevice; // one receiver among several gpsd serves; empty: all

    // Device file system root in which "\Program Files\..." paths resolve.
    // Empty: under the user's XDG data directory.
    std::string deviceRoot;

    // The simulated GPS chip on a pseudo-terminal mapped to this COM port
    // (empty: no simulated chip).
    std::string simulatedChipPort;

    // Window presentation
    double windowScale = 1.0; // desktop window scale factor; 0 = fit to the display
    bool fullScreen = false;  // kiosk: borderless at the display's bounds
    // The picture turned clockwise by 0, 90, 180 or 270 degrees: a portrait
    // screen shown on a landscape panel mounted on its side.
    int windowRotation = 0;

    // The remote view: "[ADDRESS:]PORT" to serve the dashboard at (empty: not served),
    // and how many connections it takes at once.
    std::string remoteListen;
    int remoteMaxConnections = 32;
};
