// kelvane-simchip: the simulated GPS chip as a program of its own, for trying a
// serial reader or gpsd by hand.
//   kelvane-simchip [--unpaced] [--start UNIXTIME] [--seed N] [--link PATH]
//       prints the pseudo-terminal's path and writes to it until interrupted
//   kelvane-simchip --replay FILE [--loop] [--unpaced] [--link PATH]
//       plays a recorded stream into the pseudo-terminal, one epoch a second
//   kelvane-simchip --record FILE --epochs N [--start UNIXTIME] [--seed N]
//       writes N epochs to FILE and exits
#include "platform/sim/SimulatedChip.h"
#include "platform/sim/NmeaRecording.h"
#include "platform/sim/NmeaReplayFile.h"

#include "core/BoundedInteger.h"
#include "core/Notice.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "0.0.0"
#endif

namespace {

const char USAGE[] =
    "usage: kelvane-simchip [--unpaced] [--start UNIXTIME] [--seed N] [--link PATH]\n"
    "       kelvane-simchip --replay FILE [--loop] [--unpaced] [--link PATH]\n"
    "       kelvane-simchip --record FILE --epochs N [--start UNIXTIME] [--seed N]\n"
    "A simulated serial GPS chip: NMEA 0183 into a pseudo-terminal whose path it prints.\n"
    "\n"
    "  --link PATH        also a symbolic link to the pseudo-terminal at PATH\n"
    "  --unpaced          as fast as it is read, not at the pace of a 4800-baud line\n"
    "  --start UNIXTIME   the time of the first epoch, 0 to 253402300799; default now\n"
    "  --seed N           the satellites' signals, 0 to 4294967295; default 1\n"
    "  --replay FILE      play a recorded stream (CR LF or LF line ends) one epoch a\n"
    "                     second in place of the car; ends after its last epoch\n"
    "  --loop             with --replay: start again at the end of the file\n"
    "  --record FILE      write --epochs N (1 to 100000000) epochs to FILE and exit\n"
    "  --quiet            no notices on stderr\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "kelvane-simchip: %s\n%s", problem.c_str(), USAGE);
    return 2;
}

// Until the reader has taken what was written, for a bounded time: closing the
// terminal drops whatever it still holds.
void WaitForReaderToDrain(const std::string& slavePath)
{
    int slave = open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    // What was written to the master reaches the slave's queue a moment later (the
    // kernel pushes it asynchronously), so a queue seen empty once may still fill:
    // it counts as taken only when seen empty twice, 20 ms apart.
    int emptyChecks = 0;
    for (int i = 0; i < 100 && emptyChecks < 2; ++i) {
        usleep(20000);
        int unread = 0;
        if (ioctl(slave, FIONREAD, &unread) != 0)
            break;
        emptyChecks = unread == 0 ? emptyChecks + 1 : 0;
    }
    close(slave);
}

// What the command line asks for.
struct Request {
    SimulatedChip::Options options;
    std::string record, link, replayFile;
    bool loop = false;
    bool generatorOptions = false;
    long long epochs = -1;
    int exitCode = -1; // set by --help and --version: nothing else is read
};

// One option: whether it takes a value, and how that is checked and stored.
// apply returns the problem to report, empty when the option is accepted.
struct ChipOption {
    const char* name;
    const char* alias;
    bool takesValue;
    std::string (*apply)(Request* request, const char* value);
};

// A whole number in [min, max] into *out, or the message that refuses it.
std::string Bounded(const char* name, const char* value, std::uint64_t min, std::uint64_t max, long long* out)
{
    auto number = ParseBoundedInteger(value, min, max);
    if (!number)
        return std::string(name) + " wants " + DescribeBounds(min, max) + ", not '" + value + "'";
    *out = static_cast<long long>(*number);
    return {};
}

const ChipOption kOptions[] = {
    {"--help", "-h", false,
     [](Request* r, const char*) {
         std::fputs(USAGE, stdout);
         r->exitCode = 0;
         return std::string();
     }},
    {"--version", "-V", false,
     [](Request* r, const char*) {
         std::printf("kelvane-simchip %s\n", KELVANE_VERSION);
         r->exitCode = 0;
         return std::string();
     }},
    {"--unpaced", nullptr, false, [](Request* r, const char*) { r->options.paced = false; return std::string(); }},
    {"--loop", nullptr, false, [](Request* r, const char*) { r->loop = true; return std::string(); }},
    {"--quiet", nullptr, false, [](Request*, const char*) { SetNoticesQuiet(true); return std::string(); }},
    {"--start", nullptr, true,
     [](Request* r, const char* value) {
         long long start = 0;
         std::string problem = Bounded("--start", value, 0, 253402300799ULL, &start);
         if (problem.empty()) {
             r->options.startUnixTime = start;
             r->generatorOptions = true;
         }
         return problem;
     }},
    {"--seed", nullptr, true,
     [](Request* r, const char* value) {
         long long seed = 0;
         std::string problem = Bounded("--seed", value, 0, 0xFFFFFFFFULL, &seed);
         if (problem.empty()) {
             r->options.seed = static_cast<std::uint32_t>(seed);
             r->generatorOptions = true;
         }
         return problem;
     }},
    {"--link", nullptr, true, [](Request* r, const char* value) { r->link = value; return std::string(); }},
    {"--record", nullptr, true, [](Request* r, const char* value) { r->record = value; return std::string(); }},
    {"--replay", nullptr, true, [](Request* r, const char* value) { r->replayFile = value; return std::string(); }},
    {"--epochs", nullptr, true,
     [](Request* r, const char* value) { return Bounded("--epochs", value, 1, 100000000, &r->epochs); }},
};

const ChipOption* FindOption(const std::string& arg)
{
    for (const ChipOption& option : kOptions) {
        if (arg == option.name || (option.alias && arg == option.alias))
            return &option;
    }
    return nullptr;
}

// Empty when the whole command line is read into *request, else the problem.
std::string ReadArguments(int argc, char** argv, Request* request)
{
    for (int i = 1; i < argc && request->exitCode < 0; ++i) {
        std::string arg = argv[i];
        const ChipOption* option = FindOption(arg);
        // An unknown word last on the line that looks like an option reads as
        // one whose value is missing.
        if ((!option || option->takesValue) && i + 1 >= argc)
            return arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument '" + arg + "'";
        if (!option)
            return "unknown argument '" + arg + "'";
        std::string problem = option->apply(request, option->takesValue ? argv[++i] : nullptr);
        if (!problem.empty())
            return problem;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    SetNoticeProgramName("kelvane-simchip");
    Request request;
    if (std::string problem = ReadArguments(argc, argv, &request); !problem.empty())
        return Usage(problem);
    if (request.exitCode >= 0)
        return request.exitCode;
    SimulatedChip::Options& options = request.options;
    const std::string& record = request.record;
    const std::string& link = request.link;
    const std::string& replayFile = request.replayFile;
    const bool loop = request.loop;
    const bool generatorOptions = request.generatorOptions;
    const long long epochs = request.epochs;
    if (loop && replayFile.empty())
        return Usage("--loop goes with --replay FILE");
    if (!replayFile.empty() && (generatorOptions || !record.empty() || epochs >= 0))
        return Usage("--replay plays a recording: --start, --seed, --record and --epochs do not go with it");

    if (!record.empty() || epochs >= 0) {
        if (record.empty() || epochs < 0)
            return Usage("--record FILE and --epochs N go together");
        if (!link.empty() || !options.paced)
            return Usage("--record writes a file: --link and --unpaced do not go with it");
        std::int64_t start = options.startUnixTime >= 0
                                 ? options.startUnixTime
                                 : std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
        if (!WriteNmeaRecording(record, start, options.seed, static_cast<int>(epochs))) {
            std::fprintf(stderr, "kelvane-simchip: cannot write %s\n", record.c_str());
            return 1;
        }
        return 0;
    }

    NmeaReplayFile replay;
    std::atomic<bool> replayEnded{false};
    if (!replayFile.empty()) {
        std::string why;
        if (!replay.Open(replayFile, loop, &why)) {
            std::fprintf(stderr, "kelvane-simchip: cannot replay %s\n", why.c_str());
            return replay.NotAFile() ? 2 : 1;
        }
        if (std::string cause = replay.Check().WhyNothingDecodes(); !cause.empty())
            Notice(replayFile + ": the serial handset model decodes none of " + replay.CheckedPart() + ": " + cause);
        else if (std::string skipped = replay.Check().OtherTalkersNote(); !skipped.empty())
            Notice(replayFile + ": " + skipped);
        // The end of the recording ends the program as a signal would.
        // Asked for after the previous epoch is written whole.
        options.epochs = [&replay, &replayEnded]() -> std::optional<std::string> {
            std::optional<std::string> epoch = replay.NextEpoch();
            if (!epoch) {
                replayEnded = true;
                kill(getpid(), SIGTERM);
            }
            return epoch;
        };
    }

    // Block the ending signals before the writer thread exists, then wait for one;
    // not before, so that the opens above can still be interrupted.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    SimulatedChip chip(options);
    if (!chip.Start()) {
        std::fprintf(stderr, "kelvane-simchip: cannot open a pseudo-terminal\n");
        return 1;
    }
    if (!link.empty()) {
        // A link left by an earlier run is replaced; anything else at the path
        // is someone's file and is never removed.
        struct stat existing {};
        if (lstat(link.c_str(), &existing) == 0) {
            if (!S_ISLNK(existing.st_mode)) {
                std::fprintf(stderr, "kelvane-simchip: %s exists and is not a link\n", link.c_str());
                return 1;
            }
            unlink(link.c_str());
        }
        if (symlink(chip.SlavePath().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "kelvane-simchip: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::printf("%s\n", chip.SlavePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&ending, &signal);
    if (replayEnded)
        WaitForReaderToDrain(chip.SlavePath());
    chip.Stop();
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}
