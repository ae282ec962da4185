#pragma once
// The kelvane command line, as gpsd's own clients take theirs:
//   kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] [server[:port[:device]]]
//   kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] --replay FILE [--loop]
// either with [--headless] --serve [ADDRESS:]PORT [--serve-token FILE]
//   [--serve-cert FILE --serve-key FILE]
// Only the start-up reads it; the dashboard itself never sees it.
#include "core/HostPort.h"
#include "core/ServeAddress.h"
#include "ui/DisplayUnits.h"

#include <optional>
#include <string>
#include <vector>

struct KelvaneOptions {
    std::string device = "default";
    std::optional<HostPort> gpsd; // the positional source, in place of the profile's
    std::optional<DisplayUnits> units; // -u m|i|n, for this run only
    std::string replayFile;       // --replay FILE
    bool loop = false;            // --loop
    std::optional<ServeAddress> serve; // --serve [ADDRESS:]PORT, in place of the profile's
    bool headless = false;        // --headless: no window (with a remote view)
    std::string serveToken;       // --serve-token FILE
    std::string serveCert;        // --serve-cert FILE
    std::string serveKey;         // --serve-key FILE
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// False with the reason in *error for a command line kelvane does not take. A
// bare source that names a built-in device ("demo") is refused with a hint:
// it is far likelier a device meant for --device than a gpsd host (demo:2947).
bool ParseKelvaneOptions(const std::vector<std::string>& args, KelvaneOptions* options, std::string* error,
                         const std::vector<std::string>& builtInDevices = {});

// The --help text; builtInNames lists the built-in devices.
std::string KelvaneUsage(const std::string& builtInNames);
