#include "tools/trace/TraceOptions.h"

#include "tools/trace/TracePng.h"

#include "core/BoundedInteger.h"
#include "core/HostPort.h"

#include <cstring>

namespace {

bool ParseInt(const std::string& text, long long low, long long high, long long* value)
{
    auto number = ParseBoundedInteger(text, static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
    if (number)
        *value = static_cast<long long>(*number);
    return number.has_value();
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
    return "usage: kelvane-trace --nmea FILE [--ticks N] [--unplug] [--device-root DIR] [-u m|i|n]\n"
           "       kelvane-trace --gpsd [SERVER[:PORT[:DEVICE]]] --ticks N [--connect-timeout S] [-u m|i|n]\n"
           "       kelvane-trace --simulate --ticks N [--device-root DIR] [-u m|i|n]\n"
           "Runs the GPS receiver headless and prints one JSON object per tick.\n"
           "\n"
           "  --nmea FILE           feed a recorded NMEA 0183 stream (a regular file) through a\n"
           "                        pseudo-terminal to the serial reader, then make one tick\n"
           "                        (N with --ticks, the terminal kept open: a receiver that\n"
           "                        fell silent); sent as recorded, but for a file with no\n"
           "                        CR at all, whose LF line ends are sent as CR LF\n"
           "  --gpsd ADDRESS        poll a gpsd once a second: SERVER, SERVER:PORT or\n"
           "                        SERVER:PORT:DEVICE (one receiver of several); an IPv6\n"
           "                        address as [::1]:2947 or ::1; default 127.0.0.1:2947\n"
           "  --unplug              with --nmea: close the pseudo-terminal after FILE, as a\n"
           "                        pulled cable would, and tick once the reader has ended\n"
           "  --simulate            read the simulated GPS chip\n"
           "  --ticks N             ticks one second apart, 1 to 86400 (required with --gpsd\n"
           "                        and --simulate; --nmea makes one without it)\n"
           "  --connect-timeout S   seconds --gpsd waits for the daemon and its first\n"
           "                        position report before the first tick, 1 to 3600;\n"
           "                        default 5\n"
           "  --device-root DIR     where the sentence log is written (serial sources)\n"
           "  -u m|i|n              speed and altitude in km/h and metres, mph and feet, or\n"
           "                        knots and feet; without it GPSD_UNITS (metric, imperial or\n"
           "                        nautical), else metric\n"
           "  --imperial            the same as -u i\n"
           "  --png FILE --screen satellite|detail|home [--size WxH]\n"
           "                        write the screen after the last tick as the window shows\n"
           "                        it (default size 480x640)\n"
           "  --quiet               no notices on stderr\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n";
}

bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error)
{
    bool ticksGiven = false;
    bool sizeGiven = false;
    bool timeoutGiven = false;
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
        } else if (arg == "--version" || arg == "-V") {
            options->version = true;
            return true;
        } else if (arg == "--quiet") {
            options->quiet = true;
        } else if (arg == "--nmea") {
            if (!SetSource(options, TraceSource::NmeaFile, error) || !needValue(&options->nmeaFile))
                return false;
        } else if (arg == "--gpsd") {
            if (!SetSource(options, TraceSource::Gpsd, error))
                return false;
            // The address may be left out, as gpsd's clients allow: the local daemon.
            value = i + 1 < argc && argv[i + 1][0] != '-' ? argv[++i] : "127.0.0.1:2947";
            HostPortResult address = ParseHostPort(value, "127.0.0.1", 2947);
            if (!address.value) {
                *error = "--gpsd: " + address.error;
                return false;
            }
            options->gpsdHost = address.value->host;
            options->gpsdPort = address.value->port;
            options->gpsdDevice = address.value->device;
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
        } else if (arg == "--connect-timeout") {
            long long seconds = 0;
            if (!needValue(&value))
                return false;
            if (!ParseInt(value, 1, 3600, &seconds)) {
                *error = "--connect-timeout wants " + DescribeBounds(1, 3600) + " (seconds), not '" + value + "'";
                return false;
            }
            options->connectTimeoutSeconds = static_cast<int>(seconds);
            timeoutGiven = true;
        } else if (arg == "--device-root") {
            if (!needValue(&options->deviceRoot))
                return false;
        } else if (arg == "--imperial" || arg == "-u") {
            std::optional<DisplayUnits> units = DisplayUnits::Imperial;
            if (arg == "-u") {
                if (!needValue(&value))
                    return false;
                units = UnitsFromLetter(value);
                if (!units) {
                    *error = "-u wants m (metric), i (imperial) or n (nautical), not '" + value + "'";
                    return false;
                }
            }
            if (options->units) {
                *error = "the units are given twice (-u, --imperial)";
                return false;
            }
            options->units = units;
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
    if (timeoutGiven && options->source != TraceSource::Gpsd) {
        *error = "--connect-timeout applies to --gpsd only";
        return false;
    }
    switch (options->source) {
    case TraceSource::None:
        *error = "give one of --nmea, --gpsd and --simulate";
        return false;
    case TraceSource::NmeaFile:
        if (!ticksGiven)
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
