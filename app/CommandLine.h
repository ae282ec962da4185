#pragma once
// The kelvane command line, as gpsd's own clients take theirs:
//   kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] [server[:port[:device]]]
//   kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] --replay FILE [--loop]
// Only the start-up reads it; the dashboard itself never sees it.
#include "core/HostPort.h"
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
