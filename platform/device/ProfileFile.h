#pragma once
// Device profile files: a small INI file (GKeyFile syntax) describing the
// emulated handheld. Every group and key is optional; unknown ones are errors,
// so a misspelt key cannot pass silently.
//
//   [Device]
//   Base=default            built-in profile the file starts from (default: "default")
//   Root=/srv/handheld      device root; relative paths are taken from the file's folder
//   [Display]
//   Width=480               1..4096 pixels; not more than Height (the screens are portrait)
//   Height=640
//   Orientation=0           0, 90, 180 or 270 degrees
//   [Shell]
//   PlatformType=PocketPC   PocketPC, Smartphone, or empty (the query fails)
//   Version=5.2             major.minor
//   [Identity]
//   Source=none             none, modemmanager or profile
//   Manufacturer=  Model=  Revision=  SerialNumber=  SubscriberNumber=
//   [Ports]
//   COM4=/dev/ttyUSB0       COM1..COM9; an absolute device path, or empty for none
//   [Gps]
//   Gpsd=127.0.0.1:2947     server[:port[:device]] as gpsd's clients take it: [::1]:2947 or ::1
//                           for IPv6; the device picks one receiver of several gpsd serves
//   [Window]
//   Scale=fit               fit the desktop, or a factor from 0.25 to 8
//   FullScreen=false        kiosk: borderless over the whole display
//   Rotate=0                0, 90, 180 or 270: the picture turned clockwise (a portrait
//                           screen on a landscape panel mounted on its side)
//   [Simulator]
//   ChipPort=COM4:          a simulated GPS chip on a pseudo-terminal as this port; empty for none
#include "platform/device/DeviceProfile.h"

#include <filesystem>
#include <optional>
#include <string>

struct ProfileResult {
    std::optional<DeviceProfile> profile;
    std::string error; // "FILE:LINE: [Group] Key: what is wrong", when profile is empty
};

ProfileResult LoadProfileFile(const std::filesystem::path& file);

// A built-in profile by name, else a profile file. An argument holding a '/'
// is always a file, so "./demo" reads the file named demo.
ProfileResult LoadProfile(const std::string& nameOrFile);
