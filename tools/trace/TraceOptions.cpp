#include "tools/trace/TraceOptions.h"

#include "tools/trace/TracePng.h"

#include <charconv>
#include <cstring>

namespace {

bool ParseInt(const std::string& text, long long low, long long high, long long* value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && *value >= low && *value <= high;
}

bool ParseHostPort(const std::string& text, std::string* host, std::uint16_t* port)
{
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    long long value = 0;
    if (!ParseInt(text.substr(colon + 1), 1, 65535, &value))
        return false;
    *host = text.substr(0, colon);
    if (host->size() > 2 && host->front() == '[' && host->back() == ']')
        *host = host->substr(1, host->size() - 2);
    *port = static_cast<std::uint16_t>(value);
    return true;
}

bool SetSource(TraceOptions* options, TraceSource source, std::string* error)
{
    if (options->source != TraceSource::None) {
        *error = "give exactly one of --nmea, --gpsd and --simulate";
        return false;
    }
    options->source = source;
    return true;
}

} // namespace

const char* TraceUsage()
{
    return "usage: kelvane-trace --nmea FILE [--unplug] [--device-root DIR] [--imperial]\n"
           "       kelvane-trace --gpsd HOST:PORT --ticks N [--imperial]\n"
           "       kelvane-trace --simulate --ticks N [--device-root DIR] [--imperial]\n"
           "Each also takes --png FILE --screen satellite|detail|home [--size WxH]: the screen\n"
           "after the last tick as the window shows it (default size 480x640).\n"
           "--unplug closes the pseudo-terminal after FILE, as a pulled cable would, and ticks\n"
           "once the reader has ended.\n"
           "Runs the GPS receiver headless and prints one JSON object per tick.\n";
}

bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error)
{
    bool ticksGiven = false;
    bool sizeGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto needValue = [&](std::string* value) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *value = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            return true;
        } else if (arg == "--nmea") {
            if (!SetSource(options, TraceSource::NmeaFile, error) || !needValue(&options->nmeaFile))
                return false;
        } else if (arg == "--gpsd") {
            if (!SetSource(options, TraceSource::Gpsd, error) || !needValue(&value))
                return false;
            if (!ParseHostPort(value, &options->gpsdHost, &options->gpsdPort)) {
                *error = "--gpsd wants HOST:PORT with a port from 1 to 65535, not '" + value + "'";
                return false;
            }
        } else if (arg == "--simulate") {
            if (!SetSource(options, TraceSource::Simulate, error))
                return false;
        } else if (arg == "--ticks") {
            long long ticks = 0;
            if (!needValue(&value))
                return false;
            if (!ParseInt(value, 1, 86400, &ticks)) {
                *error = "--ticks wants a whole number from 1 to 86400, not '" + value + "'";
                return false;
            }
            options->ticks = static_cast<int>(ticks);
            ticksGiven = true;
        } else if (arg == "--device-root") {
            if (!needValue(&options->deviceRoot))
                return false;
        } else if (arg == "--imperial") {
            options->imperial = true;
        } else if (arg == "--unplug") {
            options->unplug = true;
        } else if (arg == "--png") {
            if (!needValue(&options->pngFile))
                return false;
        } else if (arg == "--screen") {
            if (!needValue(&options->pngScreen))
                return false;
            if (!IsTraceScreenName(options->pngScreen)) {
                *error = "--screen wants satellite, detail or home, not '" + options->pngScreen + "'";
                return false;
            }
        } else if (arg == "--size") {
            if (!needValue(&value))
                return false;
            if (!ParseTraceSize(value, &options->pngWidth, &options->pngHeight)) {
                *error = "--size wants WxH with sides from 1 to 4096, not '" + value + "'";
                return false;
            }
            sizeGiven = true;
        } else {
            *error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    if (options->pngFile.empty() != options->pngScreen.empty()) {
        *error = "--png FILE and --screen NAME go together";
        return false;
    }
    if (sizeGiven && options->pngFile.empty()) {
        *error = "--size applies to --png only";
        return false;
    }
    if (options->unplug && options->source != TraceSource::NmeaFile) {
        *error = "--unplug applies to --nmea only";
        return false;
    }
    switch (options->source) {
    case TraceSource::None:
        *error = "give one of --nmea, --gpsd and --simulate";
        return false;
    case TraceSource::NmeaFile:
        if (ticksGiven) {
            *error = "--nmea runs exactly one tick; --ticks does not apply";
            return false;
        }
        options->ticks = 1;
        break;
    case TraceSource::Gpsd:
        if (!options->deviceRoot.empty()) {
            *error = "--device-root applies to the serial sources only";
            return false;
        }
        [[fallthrough]];
    case TraceSource::Simulate:
        if (!ticksGiven) {
            *error = "--ticks N is required with --gpsd and --simulate";
            return false;
        }
        break;
    }
    return true;
}
