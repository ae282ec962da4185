#pragma once
// Command line of kelvane-trace.
#include "ui/DisplayUnits.h"

#include <cstdint>
#include <optional>
#include <string>

enum class TraceSource { None, NmeaFile, Gpsd, Simulate };

struct TraceOptions {
    TraceSource source = TraceSource::None;
    std::string nmeaFile;  // --nmea FILE
    std::string gpsdHost;  // --gpsd server[:port[:device]]
    std::uint16_t gpsdPort = 0;
    std::string gpsdDevice;
    int connectTimeoutSeconds = 5; // --connect-timeout S: how long --gpsd waits for the daemon
    int ticks = 0;         // --ticks N (gpsd and simulate; --nmea defaults to 1)
    std::string deviceRoot; // --device-root DIR
    std::optional<DisplayUnits> units; // -u m|i|n (--imperial is -u i); none: metric
    bool unplug = false;   // --unplug (--nmea): the cable is pulled after the file
    std::string pngFile;   // --png FILE: the screen after the last tick
    std::string pngScreen; // --screen satellite|detail|home
    int pngWidth = 480;    // --size WxH
    int pngHeight = 640;
    bool quiet = false;    // --quiet: no notices on stderr
    bool help = false;
    bool version = false;
};

// False with a message in *error for anything the tool does not accept.
bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error);

const char* TraceUsage();
