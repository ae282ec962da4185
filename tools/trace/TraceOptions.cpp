/*
 * Turns the command line into a TraceOptions in two stages. ParseTraceOptions looks an argument up
 * in kOptions, claims the entry's source if it has one, takes a value as the entry demands and
 * calls its apply function, which checks and stores it. Rules that join several options wait until
 * the last argument is read, so --unplug may stand before --nmea. Given carries to those checks
 * what the stored values alone cannot tell. The first refusal ends the parse with its message in
 * *error.
 */
#include "tools/trace/TraceOptions.h"

#include "tools/trace/TracePng.h"

#include "core/BoundedInteger.h"
#include "core/HostPort.h"

#include <cstring>
#include <optional>
#include <utility>

namespace {

// Both bounds must be zero or more, because they are cast to unsigned for the parser. *value is
// written on success only.
bool ParseInt(const std::string& text, long long low, long long high, long long* value)
{
    auto number = ParseBoundedInteger(text, static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
    if (number)
        *value = static_cast<long long>(*number);
    return number.has_value();
}

bool SetSource(TraceOptions* options, TraceSource source, std::string* error)
{
    // Any second source is refused, even the same one again: --nmea a --nmea b fails as --nmea a
    // --simulate does.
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
    // The limits and defaults in this text are typed by hand. A change to a range in a setter
    // below, or to a default in TraceOptions, has to be made here too.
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

namespace {

// What one option does with the command line: its argument (none, required or
// optional), how that is checked and where it is stored.
enum class Takes { Nothing, Value, OptionalValue };

// What an option leaves behind for the checks made after the whole line.
struct Given {
    // The flags are needed because a stored default looks like a given value: --size 480x640 and
    // --connect-timeout 5 leave the options as they were, yet must still be refused without --png
    // or --gpsd.
    bool ticks = false;
    bool size = false;
    bool timeout = false;
};

// Next goes on to the following argument and Refused fails the parse. Done accepts the line at
// once, leaving later arguments unread and the joint checks unmade, so --help needs no source.
enum class Outcome { Next, Done, Refused };

// One row of the option table. The apply functions share one signature so that plain functions and
// captureless lambdas both fit the pointer; each ignores the parameters it has no use for.
struct TraceOption {
    const char* name;
    Takes takes;
    // The source the option selects, claimed before its value is read.
    TraceSource source;
    // value is null for an option without one, or an optional value left out.
    Outcome (*apply)(TraceOptions* options, Given* given, const char* value, std::string* error);
};

Outcome Refuse(std::string* error, std::string message)
{
    *error = std::move(message);
    // Returned from here so that a setter can store its message and refuse in one statement.
    return Outcome::Refused;
}

Outcome SetUnits(TraceOptions* options, DisplayUnits units, std::string* error)
{
    // An empty optional means no units were given yet. -u i --imperial is refused although both
    // ask for the same thing.
    if (options->units)
        return Refuse(error, "the units are given twice (-u, --imperial)");
    options->units = units;
    return Outcome::Next;
}

Outcome SetGpsdAddress(TraceOptions* options, Given*, const char* value, std::string* error)
{
    // The address may be left out, as gpsd's clients allow: the local daemon.
    HostPortResult address = ParseHostPort(value ? value : "127.0.0.1:2947", "127.0.0.1", 2947);
    if (!address.value)
        return Refuse(error, "--gpsd: " + address.error);
    // The three parts are stored together, and only once the whole address has parsed.
    options->gpsdHost = address.value->host;
    options->gpsdPort = address.value->port;
    options->gpsdDevice = address.value->device;
    return Outcome::Next;
}

Outcome SetTicks(TraceOptions* options, Given* given, const char* value, std::string* error)
{
    long long ticks = 0;
    // The upper bound is one day of ticks at one a second, and lets the cast to int below lose
    // nothing. When --ticks is repeated, the last value stands.
    if (!ParseInt(value, 1, 86400, &ticks))
        return Refuse(error, std::string("--ticks wants a whole number from 1 to 86400, not '") + value + "'");
    options->ticks = static_cast<int>(ticks);
    given->ticks = true;
    return Outcome::Next;
}

Outcome SetConnectTimeout(TraceOptions* options, Given* given, const char* value, std::string* error)
{
    long long seconds = 0;
    if (!ParseInt(value, 1, 3600, &seconds))
        return Refuse(error, "--connect-timeout wants " + DescribeBounds(1, 3600) + " (seconds), not '" + value + "'");
    options->connectTimeoutSeconds = static_cast<int>(seconds);
    // Noted even for the default value, so that the option can be refused later if the source
    // turns out not to be gpsd.
    given->timeout = true;
    return Outcome::Next;
}

Outcome SetUnitsLetter(TraceOptions* options, Given*, const char* value, std::string* error)
{
    std::optional<DisplayUnits> units = UnitsFromLetter(value);
    if (!units)
        return Refuse(error, std::string("-u wants m (metric), i (imperial) or n (nautical), not '") + value + "'");
    // Stored through SetUnits, which lets -u and --imperial share one check for units given twice.
    return SetUnits(options, *units, error);
}

Outcome SetScreen(TraceOptions* options, Given*, const char* value, std::string* error)
{
    // Stored before the check, so a refused name stays in the options; the caller must not use
    // them after a false return.
    options->pngScreen = value;
    if (!IsTraceScreenName(options->pngScreen))
        return Refuse(error, "--screen wants satellite, detail or home, not '" + options->pngScreen + "'");
    return Outcome::Next;
}

Outcome SetSize(TraceOptions* options, Given* given, const char* value, std::string* error)
{
    // A refused size can already have changed the width: 640x0 stores 640 before the height fails.
    if (!ParseTraceSize(value, &options->pngWidth, &options->pngHeight))
        return Refuse(error, std::string("--size wants WxH with sides from 1 to 4096, not '") + value + "'");
    given->size = true;
    return Outcome::Next;
}

// Marks the rows that leave the source alone; ParseTraceOptions skips SetSource for them.
constexpr TraceSource kNoSource = TraceSource::None;

// Names are matched whole, so the short and long forms need a row each. The action of --simulate
// is empty because its source column does the work. Takes must agree with the function: those that
// use their value without a null test need Takes::Value.
const TraceOption kOptions[] = {
    {"--help", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->help = true; return Outcome::Done; }},
    {"-h", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->help = true; return Outcome::Done; }},
    {"--version", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->version = true; return Outcome::Done; }},
    {"-V", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->version = true; return Outcome::Done; }},
    {"--quiet", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->quiet = true; return Outcome::Next; }},
    {"--nmea", Takes::Value, TraceSource::NmeaFile,
     [](TraceOptions* o, Given*, const char* v, std::string*) { o->nmeaFile = v; return Outcome::Next; }},
    {"--gpsd", Takes::OptionalValue, TraceSource::Gpsd, SetGpsdAddress},
    {"--simulate", Takes::Nothing, TraceSource::Simulate,
     [](TraceOptions*, Given*, const char*, std::string*) { return Outcome::Next; }},
    {"--ticks", Takes::Value, kNoSource, SetTicks},
    {"--connect-timeout", Takes::Value, kNoSource, SetConnectTimeout},
    {"--device-root", Takes::Value, kNoSource,
     [](TraceOptions* o, Given*, const char* v, std::string*) { o->deviceRoot = v; return Outcome::Next; }},
    {"--imperial", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string* e) { return SetUnits(o, DisplayUnits::Imperial, e); }},
    {"-u", Takes::Value, kNoSource, SetUnitsLetter},
    {"--unplug", Takes::Nothing, kNoSource,
     [](TraceOptions* o, Given*, const char*, std::string*) { o->unplug = true; return Outcome::Next; }},
    {"--png", Takes::Value, kNoSource,
     [](TraceOptions* o, Given*, const char* v, std::string*) { o->pngFile = v; return Outcome::Next; }},
    {"--screen", Takes::Value, kNoSource, SetScreen},
    {"--size", Takes::Value, kNoSource, SetSize},
};

const TraceOption* FindOption(const std::string& name)
{
    for (const TraceOption& option : kOptions) {
        // An exact comparison: --ticks=5 matches no row and is reported as unknown, since a value
        // has to be an argument of its own.
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

} // namespace

bool ParseTraceOptions(int argc, char** argv, TraceOptions* options, std::string* error)
{
    Given given;
    // Starts at 1 to pass over the program name. The body moves i once more when an option
    // consumes a value.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const TraceOption* option = FindOption(arg);
        if (!option) {
            *error = "unknown argument '" + arg + "'";
            return false;
        }
        // Claimed before the value is looked at, so a second source is reported as such even when
        // its own value is absent or malformed.
        if (option->source != TraceSource::None && !SetSource(options, option->source, error))
            return false;
        const char* value = nullptr;
        if (option->takes == Takes::Value) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // A required value is taken whatever it looks like: --nmea --ticks names a file called
            // --ticks.
            value = argv[++i];
        } else if (option->takes == Takes::OptionalValue && i + 1 < argc && argv[i + 1][0] != '-') {
            // Taken only if it does not begin with a dash. In --gpsd --ticks 3 the address is
            // therefore left out, value stays null and --ticks is read as the next option.
            value = argv[++i];
        }
        Outcome outcome = option->apply(options, &given, value, error);
        if (outcome == Outcome::Refused)
            return false;
        if (outcome == Outcome::Done)
            return true;
    }
    // Unequal when just one of the two is empty; both or neither pass.
    if (options->pngFile.empty() != options->pngScreen.empty()) {
        *error = "--png FILE and --screen NAME go together";
        return false;
    }
    if (given.size && options->pngFile.empty()) {
        *error = "--size applies to --png only";
        return false;
    }
    // These two checks come before the one for a missing source, so --unplug alone is answered
    // with this message.
    if (options->unplug && options->source != TraceSource::NmeaFile) {
        *error = "--unplug applies to --nmea only";
        return false;
    }
    if (given.timeout && options->source != TraceSource::Gpsd) {
        *error = "--connect-timeout applies to --gpsd only";
        return false;
    }
    switch (options->source) {
    case TraceSource::None:
        *error = "give one of --nmea, --gpsd and --simulate";
        return false;
    case TraceSource::NmeaFile:
        // Without --ticks the count is still 0, which would print nothing. The flag is tested
        // rather than the count, as in the case below.
        if (!given.ticks)
            options->ticks = 1;
        break;
    case TraceSource::Gpsd:
        if (!options->deviceRoot.empty()) {
            *error = "--device-root applies to the serial sources only";
            return false;
        }
        // gpsd needs an explicit tick count just as the simulated chip does, so it shares that
        // check.
        [[fallthrough]];
    case TraceSource::Simulate:
        if (!given.ticks) {
            *error = "--ticks N is required with --gpsd and --simulate";
            return false;
        }
        break;
    }
    // Reached only with one source chosen and at least one tick. A line ended by --help or
    // --version returned earlier and promises neither.
    return true;
}
