#include "tools/trace/TraceSources.h"

#include "core/HostPort.h"
#include "core/Notice.h"
#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"
#include "platform/gpsdriver/GpsdBackend.h"
#include "platform/sim/SimulatedChip.h"
#include "platform/sim/NmeaReplayFile.h"
#include "tools/trace/PseudoTerminal.h"
#include "tools/trace/TraceJson.h"
#include "tools/trace/TracePng.h"
#include "ui/ReadingsFromReceiver.h"

#include <algorithm>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The handset whose serial number selects the serial NMEA source.
constexpr const char* SERIAL_MODEL_HANDSET = "351695012345678";

// How long the reader may take to handle the lines already written to it
// before the tool gives up: far beyond what a working reader needs.
constexpr auto LINES_HANDLED_TIMEOUT = std::chrono::seconds(20);

// How long the reader may take to notice a pulled cable (--unplug): its read
// fails at once, so this too is far beyond what a working reader needs.
constexpr auto READER_END_TIMEOUT = std::chrono::seconds(10);

// The last tick printed, for --png.
TraceTick g_lastTick;

int Fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "kelvane-trace: %s\n", message.c_str());
    return status;
}

// Status of a refused argument, as for a bad command line.
constexpr int EXIT_BAD_ARGUMENT = 2;

// Read and written at a time, so a file of any size is never held whole.
constexpr std::size_t FEED_PIECE = 64 * 1024;

void PrintTick(CGpsReceiver& receiver, DisplayUnits units)
{
    TraceTick tick;
    tick.units = units;
    tick.readings = ReadingsFromReceiver(receiver);
    tick.satellites = receiver.SatelliteTable();
    tick.gpsd = receiver.GetFixDetails();
    std::printf("%s\n", FormatTraceTick(tick).c_str());
    std::fflush(stdout);
    g_lastTick = tick;
}

DeviceProfile SerialProfile(const TraceOptions& options, const std::string& comDevice)
{
    DeviceProfile profile;
    profile.name = "trace";
    profile.identitySource = IdentitySource::Profile;
    profile.identity.serialNumber = SERIAL_MODEL_HANDSET;
    profile.portMap["COM4:"] = comDevice;
    profile.deviceRoot = options.deviceRoot;
    return profile;
}

// Ticks one second apart, each a refresh and the copy into the display fields.
void RunTicks(CGpsReceiver& receiver, int ticks, DisplayUnits units)
{
    auto next = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        if (i > 0) {
            next += std::chrono::seconds(1);
            std::this_thread::sleep_until(next);
        }
        receiver.Refresh();
        PrintTick(receiver, units);
    }
}

// Whether the file holds a carriage return anywhere, read in pieces from its start
// and left at its start; nothing when it cannot be read.
std::optional<bool> HoldsCarriageReturn(std::FILE* file)
{
    std::string piece(FEED_PIECE, '\0');
    bool found = false;
    while (!found) {
        const std::size_t n = std::fread(piece.data(), 1, piece.size(), file);
        if (n == 0)
            break;
        found = std::memchr(piece.data(), '\r', n) != nullptr;
    }
    if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0)
        return std::nullopt;
    return found;
}

int RunNmeaFile(const TraceOptions& options)
{
    std::string why;
    std::FILE* file = OpenRegularFile(options.nmeaFile, &why);
    if (!file)
        return Fail("cannot read '" + options.nmeaFile + "': " + why, EXIT_BAD_ARGUMENT);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closeFile(file, std::fclose);

    PseudoTerminal terminal;
    std::string error;
    if (!terminal.Open(&error))
        return Fail(error);
    SetActiveDevice(SerialProfile(options, terminal.SlavePath()));
    if (!InstallProgramFolder(&error))
        return Fail("cannot prepare the device root: " + error);

    auto receiver = std::make_unique<CGpsReceiver>();
    if (Failed(receiver->Open()))
        return Fail("the receiver did not open the pseudo-terminal as COM4:");

    // Piece by piece, as recorded: a receiver ends its lines in CR LF, and the serial
    // reader ends its lines at the CR. Only a capture with no CR at all (one whose
    // line ends were turned into LF) has its LFs sent as CR LF; in any other file a
    // lone LF (a capture cut mid-line, a stray byte) is what the receiver sent. The
    // lines sent are checked as the reader will see them, to say why none decodes.
    std::optional<bool> holdsCr = HoldsCarriageReturn(file);
    if (!holdsCr)
        return Fail("cannot read '" + options.nmeaFile + "'", EXIT_BAD_ARGUMENT);
    const bool lineFeedsToCrLf = !*holdsCr;
    std::uint64_t linesWritten = 0;
    std::uint64_t lineFeedsTurned = 0;
    bool noted = false;
    NmeaLineSplitter splitter;
    NmeaStreamCheck check;
    std::vector<std::string> lines;
    bool afterLineFeed = false;
    std::string piece(FEED_PIECE, '\0');
    std::string sent;
    for (;;) {
        std::size_t n = std::fread(piece.data(), 1, piece.size(), file);
        if (n == 0)
            break;
        sent.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = piece[i];
            if (c == '\n' && lineFeedsToCrLf) {
                sent.push_back('\r');
                ++lineFeedsTurned;
            }
            // Each CR sent ends one of the reader's lines.
            if (c == '\r' || (c == '\n' && lineFeedsToCrLf))
                ++linesWritten;
            sent.push_back(c);
        }
        if (lineFeedsTurned > 0 && !noted) {
            Notice(options.nmeaFile + ": lines ending in LF only are sent as CR LF, as a serial receiver ends them");
            noted = true;
        }
        splitter.Feed(sent, &lines);
        for (const std::string& line : lines) {
            check.Add(line, afterLineFeed);
            // Only the LF of a CR LF puts the next line where the reader decodes it.
            afterLineFeed = splitter.CrLfEnds() > 0;
        }
        lines.clear();
        if (!terminal.WriteAll(sent, std::chrono::seconds(10), &error))
            return Fail(error);
    }
    if (std::ferror(file))
        return Fail("cannot read '" + options.nmeaFile + "'", EXIT_BAD_ARGUMENT);
    splitter.Finish(&lines);
    for (const std::string& line : lines)
        check.Add(line, afterLineFeed);

    const auto deadline = Clock::now() + LINES_HANDLED_TIMEOUT;
    while (receiver->m_reader.m_nLinesEnded.load() < linesWritten) {
        if (Clock::now() > deadline)
            return Fail("the reader stopped taking lines");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (std::string cause = check.WhyNothingDecodes(); !cause.empty())
        Notice(options.nmeaFile + ": no line was decoded: " + cause);
    else if (std::string skipped = check.OtherTalkersNote(); !skipped.empty())
        Notice(options.nmeaFile + ": " + skipped);

    if (options.unplug) {
        terminal.CloseMaster();
        const auto ended = Clock::now() + READER_END_TIMEOUT;
        while (receiver->m_reader.IsReading()) {
            if (Clock::now() > ended)
                return Fail("the reader went on after the pseudo-terminal was closed");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // An unfinished GSV group is waited for by the refresh itself, for a bounded time.
    // The terminal stays open across the ticks: the receiver has only fallen silent.
    RunTicks(*receiver, options.ticks, options.units.value_or(DisplayUnits::Metric));
    receiver.reset(); // writes the sentence log in the device root
    return 0;
}

// A name that does not resolve will not start to while the tool waits: say so at once.
bool GpsdHostResolves(const std::string& host, std::uint16_t port, const GpsdResolver& resolver, std::string* error)
{
    std::string why;
    if (!resolver(host, std::to_string(port), &why).empty())
        return true;
    *error = "cannot resolve gpsd host '" + host + "'" + (why.empty() ? "" : ": " + why);
    return false;
}

int RunGpsd(const TraceOptions& options, const GpsdResolver& resolver)
{
    const std::string where = FormatHostPort({options.gpsdHost, options.gpsdPort, options.gpsdDevice});
    std::string error;
    if (!GpsdHostResolves(options.gpsdHost, options.gpsdPort, resolver, &error))
        return Fail(error);
    DeviceProfile profile;
    profile.name = "trace";
    profile.identitySource = IdentitySource::None;
    profile.gpsdHost = options.gpsdHost;
    profile.gpsdPort = options.gpsdPort;
    profile.gpsdDevice = options.gpsdDevice;
    SetActiveDevice(profile);

    // The driver connects in the background and never fails an open for a
    // daemon that is not there, so the tool waits for the connection itself:
    // a trace of a gpsd that never answers must say so, not print zeros.
    auto backend = std::make_shared<GpsdDriverBackend>(std::nullopt, resolver);
    ScopedGpsDriverBackend installed(backend);
    auto receiver = std::make_unique<CGpsReceiver>();
    if (Failed(receiver->Open()))
        return Fail("the GPS driver did not open " + where);
    const auto deadline = Clock::now() + std::chrono::seconds(options.connectTimeoutSeconds);
    while (!backend->IsConnected(receiver->m_hGpsDevice)) {
        if (Clock::now() >= deadline) {
            receiver->Close();
            return Fail("no gpsd answered at " + where + " within " + std::to_string(options.connectTimeoutSeconds) +
                        " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // gpsd answers at once, but its first position report comes with the receiver's next
    // epoch: a tick before it would show nothing of a fix gpsd has. The first tick waits for
    // that report, within the same time, as the dashboard's first frame comes with it; a
    // gpsd that says it has no receiver will send none.
    auto firstReportDue = [&] {
        GpsSourceState state;
        if (backend->GetSourceState(receiver->m_hGpsDevice, &state) != 0)
            return false;
        return state.reportAgeMs < 0 && state.receivers != 0;
    };
    while (Clock::now() < deadline && firstReportDue())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunTicks(*receiver, options.ticks, options.units.value_or(DisplayUnits::Metric));
    receiver->Close();
    return 0;
}

int RunSimulated(const TraceOptions& options)
{
    SimulatedChip chip;
    if (!chip.Start())
        return Fail("cannot start the simulated GPS chip on a pseudo-terminal");
    SetActiveDevice(SerialProfile(options, chip.SlavePath()));
    std::string error;
    if (!InstallProgramFolder(&error))
        return Fail("cannot prepare the device root: " + error);

    auto receiver = std::make_unique<CGpsReceiver>();
    if (Failed(receiver->Open()))
        return Fail("the receiver did not open the simulated chip as COM4:");
    // The first tick a full period after the open, as the dashboard's timer gives it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    RunTicks(*receiver, options.ticks, options.units.value_or(DisplayUnits::Metric));
    receiver.reset(); // writes the sentence log in the device root
    chip.Stop();
    return 0;
}

} // namespace

namespace {

int RunSource(const TraceOptions& options, const GpsdResolver& resolver)
{
    switch (options.source) {
    case TraceSource::NmeaFile:
        return RunNmeaFile(options);
    case TraceSource::Gpsd:
        return RunGpsd(options, resolver);
    case TraceSource::Simulate:
        return RunSimulated(options);
    case TraceSource::None:
        break;
    }
    return Fail("no source given");
}

} // namespace

int RunTrace(const TraceOptions& options, const GpsdResolver& resolver)
{
    const int status = RunSource(options, resolver);
    if (status != 0 || options.pngFile.empty())
        return status;
    std::string error;
    if (!WriteTracePng(options.pngFile, options.pngScreen, options.pngWidth, options.pngHeight, g_lastTick, &error))
        return Fail(error);
    return 0;
}
