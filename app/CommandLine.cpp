/*
 * Turns the program's arguments into a KelvaneOptions and builds the help text. The parser walks
 * the arguments once, left to right, writing what it accepts straight into *options, and stops at
 * the first one it refuses with the reason in *error. Rules that tie two options together wait
 * until the walk is over, so the order of options does not matter. After a false return *options
 * may be half filled, so it is only meaningful after true.
 */
#include "app/CommandLine.h"

namespace {

// gpsd's clients default to the local daemon's well-known port.
constexpr char DEFAULT_GPSD_HOST[] = "127.0.0.1";
// The help text spells out this host and port by hand, and so does the hint for built-in device
// names, so a change here needs the same change there.
constexpr std::uint16_t DEFAULT_GPSD_PORT = 2947;

} // namespace

// The names go into the text as they come, between brackets, so the caller joins them with its own
// separators.
std::string KelvaneUsage(const std::string& builtInNames)
{
    return "Usage: kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] [SERVER[:PORT[:DEVICE]]]\n"
           "       kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] --replay FILE [--loop]\n"
           "       either with [--headless] --serve [ADDRESS:]PORT [--serve-token FILE]\n"
           "                   [--serve-cert FILE --serve-key FILE]\n"
           "A full-screen GPS dashboard for an emulated handheld.\n"
           "\n"
           "  SERVER[:PORT[:DEVICE]]  the gpsd to read in place of the profile's [Gps] Gpsd:\n"
           "                      host (default 127.0.0.1), port (default 2947) and the one\n"
           "                      receiver to show of several (default: all); an IPv6\n"
           "                      address as [::1]:2947, or bare as ::1\n"
           "  --device NAME|FILE  the emulated device: a built-in one (" +
           builtInNames +
           ")\n"
           "                      or a device profile file (a name with a '/' is always a file);\n"
           "                      default: default\n"
           "  -u m|i|n            metric, imperial or nautical units (knots and feet) for this\n"
           "                      run; without it GPSD_UNITS (metric, imperial or nautical), as\n"
           "                      gpsd's clients read it, else the stored \"Metric\" setting;\n"
           "                      the stored setting is left as it is\n"
           "  --replay FILE       play a recorded NMEA 0183 stream (a sentence log, a capture,\n"
           "                      CR LF or LF line ends) at one epoch a second into a simulated\n"
           "                      chip, read as the demo handset reads its serial GPS\n"
           "  --loop              with --replay: start again at the end of the file\n"
           "  --serve [ADDRESS:]PORT  serve a live, read-only view of the dashboard to browsers\n"
           "                      (in place of the profile's [Remote] Listen); a bare port is\n"
           "                      127.0.0.1; any other address asks every request for a token\n"
           "  --headless          no window: the screens are drawn off-screen for --serve\n"
           "  --serve-token FILE  the token to ask for, in place of the one kelvane makes\n"
           "  --serve-cert FILE, --serve-key FILE\n"
           "                      serve HTTPS with this PEM certificate and its key\n"
           "  --quiet             no notices on stderr\n"
           "  -h, --help          show this help and exit\n"
           "  -V, --version       show the version and exit\n";
}

// --help and --version only set a flag and the walk goes on, so a bad argument after them still
// makes the whole line fail.
bool ParseKelvaneOptions(const std::vector<std::string>& args, KelvaneOptions* options, std::string* error,
                         const std::vector<std::string>& builtInDevices)
{
    // options->device starts as "default", so its content cannot tell whether the option was
    // given; this flag can.
    bool deviceGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the value, whatever it looks like, and moves i past it so the
        // loop does not read it again. arg stays bound to the option itself, so messages built
        // after the call still name the option and not its value.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        // Both spellings of --device leave their value here, so the checks for a repeat and for an
        // empty name are written once, after the chain.
        std::optional<std::string> device;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--version" || arg == "-V") {
            options->version = true;
        } else if (arg == "--quiet") {
            options->quiet = true;
        } else if (arg == "--loop") {
            options->loop = true;
        } else if (arg == "--device") {
            if (i + 1 >= args.size()) {
                *error = "--device needs a device name or profile file";
                return false;
            }
            device = args[++i];
        } else if (arg.rfind("--device=", 0) == 0) {
            // 9 is the length of "--device=": "--device=demo" gives "demo", and a bare "--device="
            // gives an empty string, which is refused below.
            device = arg.substr(9);
        } else if (arg == "-u") {
            std::string units;
            if (!value(&units))
                return false;
            const std::optional<DisplayUnits> chosen = UnitsFromLetter(units);
            if (!chosen) {
                *error = "-u wants m (metric), i (imperial) or n (nautical), not '" + units + "'";
                return false;
            }
            if (options->units) {
                *error = "-u given twice";
                return false;
            }
            options->units = chosen;
        } else if (arg == "--replay") {
            // An empty string means "not given yet". That holds because an empty value is refused
            // just below, and the test must come before value() overwrites the field.
            if (!options->replayFile.empty()) {
                *error = "--replay given twice";
                return false;
            }
            if (!value(&options->replayFile))
                return false;
            if (options->replayFile.empty()) {
                *error = "--replay needs a file";
                return false;
            }
        } else if (arg == "--serve") {
            std::string where;
            if (!value(&where))
                return false;
            if (options->serve) {
                *error = "--serve given twice";
                return false;
            }
            // Parsed here, so a malformed address ends the start as a usage error and later code
            // receives a ready ServeAddress.
            const ServeAddressResult parsed = ParseServeAddress(where);
            if (!parsed.value) {
                *error = "--serve wants [ADDRESS:]PORT: " + parsed.error;
                return false;
            }
            options->serve = parsed.value;
        } else if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--serve-token" || arg == "--serve-cert" || arg == "--serve-key") {
            // The three file options follow the same rules, so only the target field differs. As
            // with --replay, an empty field stands for "not given", which is why an empty value is
            // refused.
            std::string* file = arg == "--serve-token" ? &options->serveToken
                                : arg == "--serve-cert" ? &options->serveCert
                                                        : &options->serveKey;
            if (!file->empty()) {
                *error = arg + " given twice";
                return false;
            }
            if (!value(file))
                return false;
            if (file->empty()) {
                *error = arg + " needs a file";
                return false;
            }
        } else if (!arg.empty() && arg.front() == '-' && arg != "-") {
            *error = "unknown option '" + arg + "'";
            return false;
        } else {
            // Whatever is not an option is taken as the gpsd source, including a lone "-" and an
            // empty argument; there can be one at most.
            if (options->gpsd) {
                *error = "more than one gpsd source given ('" + arg + "')";
                return false;
            }
            // Only a match of the whole argument is refused, so "demo:2947" passes on to
            // ParseHostPort.
            for (const std::string& name : builtInDevices) {
                if (arg == name) {
                    *error = "'" + arg + "' is a built-in device: --device " + arg +
                             " runs on it (for a gpsd host of that name write " + arg + ":2947)";
                    return false;
                }
            }
            HostPortResult parsed = ParseHostPort(arg, DEFAULT_GPSD_HOST, DEFAULT_GPSD_PORT);
            if (!parsed.value) {
                *error = "not a gpsd source: " + parsed.error;
                return false;
            }
            options->gpsd = parsed.value;
        }
        if (device) {
            if (deviceGiven) {
                *error = "--device given twice";
                return false;
            }
            if (device->empty()) {
                *error = "--device needs a device name or profile file";
                return false;
            }
            deviceGiven = true;
            options->device = *device;
        }
    }
    // Checked after the walk, so "--loop --replay FILE" is accepted as well as the other order.
    if (options->loop && options->replayFile.empty()) {
        *error = "--loop goes with --replay FILE";
        return false;
    }
    // The two sides differ exactly when one file is given without the other; both or neither pass.
    if (options->serveCert.empty() != options->serveKey.empty()) {
        *error = "--serve-cert and --serve-key go together";
        return false;
    }
    if (options->gpsd && !options->replayFile.empty()) {
        *error = "--replay plays into the serial path: a gpsd source does not go with it";
        return false;
    }
    return true;
}
