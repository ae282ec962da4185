#include "tools/trace/TraceSources.h"

#include "gps/CGpsReceiver.h"
#include "platform/device/ActiveDevice.h"
#include "platform/sim/CSimulatedChip.h"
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
#include <fstream>
#include <iterator>
#include <memory>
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

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kelvane-trace: %s\n", message.c_str());
    return 1;
}

void PrintTick(CGpsReceiver& receiver, bool metric)
{
    TraceTick tick;
    tick.metric = metric;
    tick.readings = ReadingsFromReceiver(receiver);
    tick.satellites = receiver.SatelliteTable();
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

bool ReadWholeFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int RunNmeaFile(const TraceOptions& options)
{
    std::string bytes;
    if (!ReadWholeFile(options.nmeaFile, &bytes))
        return Fail("cannot read '" + options.nmeaFile + "'");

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

    // The reader takes the bytes as fast as it handles them; the write waits for it.
    if (!terminal.WriteAll(bytes, std::chrono::seconds(10), &error))
        return Fail(error);
    const auto linesWritten = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    const auto deadline = Clock::now() + LINES_HANDLED_TIMEOUT;
    while (receiver->m_reader.m_nLinesEnded.load() < linesWritten) {
        if (Clock::now() > deadline)
            return Fail("the reader stopped taking lines");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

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
    receiver->Refresh();
    PrintTick(*receiver, !options.imperial);
    receiver.reset(); // writes the sentence log in the device root
    return 0;
}

// The gpsd service layer connects in the background and never fails an open for
// an unreachable daemon, so the tool checks the address itself: a trace of a
// gpsd that is not there must say so, not print zeros.
bool GpsdReachable(const std::string& host, std::uint16_t port, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        *error = "cannot resolve gpsd host '" + host + "': " + ::gai_strerror(rc);
        return false;
    }
    bool connected = false;
    for (addrinfo* ai = found; ai && !connected; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            int soError = 0;
            socklen_t length = sizeof soError;
            connected = ::poll(&pfd, 1, 2000) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (!connected)
        *error = "no gpsd answers at " + host + ":" + service;
    return connected;
}

// Ticks one second apart, each a refresh and the copy into the display fields.
void RunTicks(CGpsReceiver& receiver, int ticks, bool metric)
{
    auto next = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        if (i > 0) {
            next += std::chrono::seconds(1);
            std::this_thread::sleep_until(next);
        }
        receiver.Refresh();
        PrintTick(receiver, metric);
    }
}

int RunGpsd(const TraceOptions& options)
{
    std::string error;
    if (!GpsdReachable(options.gpsdHost, options.gpsdPort, &error))
        return Fail(error);
    DeviceProfile profile;
    profile.name = "trace";
    profile.identitySource = IdentitySource::None;
    profile.gpsdHost = options.gpsdHost;
    profile.gpsdPort = options.gpsdPort;
    SetActiveDevice(profile);

    auto receiver = std::make_unique<CGpsReceiver>();
    if (Failed(receiver->Open()))
        return Fail("the GPS driver did not open " + options.gpsdHost + ":" + std::to_string(options.gpsdPort));
    RunTicks(*receiver, options.ticks, !options.imperial);
    receiver->Close();
    return 0;
}

int RunSimulated(const TraceOptions& options)
{
    CSimulatedChip chip;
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
    RunTicks(*receiver, options.ticks, !options.imperial);
    receiver.reset(); // writes the sentence log in the device root
    chip.Stop();
    return 0;
}

} // namespace

namespace {

int RunSource(const TraceOptions& options)
{
    switch (options.source) {
    case TraceSource::NmeaFile:
        return RunNmeaFile(options);
    case TraceSource::Gpsd:
        return RunGpsd(options);
    case TraceSource::Simulate:
        return RunSimulated(options);
    case TraceSource::None:
        break;
    }
    return Fail("no source given");
}

} // namespace

int RunTrace(const TraceOptions& options)
{
    const int status = RunSource(options);
    if (status != 0 || options.pngFile.empty())
        return status;
    std::string error;
    if (!WriteTracePng(options.pngFile, options.pngScreen, options.pngWidth, options.pngHeight, g_lastTick, &error))
        return Fail(error);
    return 0;
}
