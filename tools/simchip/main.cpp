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

bool ParseNumber(const char* text, std::uint64_t min, std::uint64_t max, long long* out)
{
    auto value = ParseBoundedInteger(text, min, max);
    if (!value)
        return false;
    *out = static_cast<long long>(*value);
    return true;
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

} // namespace

int main(int argc, char** argv)
{
    SetNoticeProgramName("kelvane-simchip");
    SimulatedChip::Options options;
    std::string record, link, replayFile;
    bool loop = false;
    bool generatorOptions = false;
    long long epochs = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version" || arg == "-V") {
            std::printf("kelvane-simchip %s\n", KELVANE_VERSION);
            return 0;
        }
        const bool flag = arg == "--unpaced" || arg == "--loop" || arg == "--quiet";
        if (!flag && i + 1 >= argc)
            return Usage(arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument '" + arg + "'");
        long long number = 0;
        if (arg == "--unpaced") {
            options.paced = false;
        } else if (arg == "--loop") {
            loop = true;
        } else if (arg == "--quiet") {
            SetNoticesQuiet(true);
        } else if (arg == "--start") {
            if (!ParseNumber(argv[++i], 0, 253402300799ULL, &number))
                return Usage("--start wants " + DescribeBounds(0, 253402300799ULL) + ", not '" + argv[i] + "'");
            options.startUnixTime = number;
            generatorOptions = true;
        } else if (arg == "--seed") {
            if (!ParseNumber(argv[++i], 0, 0xFFFFFFFFULL, &number))
                return Usage("--seed wants " + DescribeBounds(0, 0xFFFFFFFFULL) + ", not '" + argv[i] + "'");
            options.seed = static_cast<std::uint32_t>(number);
            generatorOptions = true;
        } else if (arg == "--link") {
            link = argv[++i];
        } else if (arg == "--record") {
            record = argv[++i];
        } else if (arg == "--replay") {
            replayFile = argv[++i];
        } else if (arg == "--epochs") {
            if (!ParseNumber(argv[++i], 1, 100000000, &number))
                return Usage("--epochs wants " + DescribeBounds(1, 100000000) + ", not '" + argv[i] + "'");
            epochs = number;
        } else {
            return Usage("unknown argument '" + arg + "'");
        }
    }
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
