// kelvane-simchip: the simulated GPS chip as a program of its own, for trying a
// serial reader or gpsd by hand.
//   kelvane-simchip [--unpaced] [--start UNIXTIME] [--seed N] [--link PATH]
//       prints the pseudo-terminal's path and writes to it until interrupted
//   kelvane-simchip --record FILE --epochs N [--start UNIXTIME] [--seed N]
//       writes N epochs to FILE and exits
#include "platform/sim/CSimulatedChip.h"
#include "platform/sim/NmeaRecording.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: kelvane-simchip [--unpaced] [--start UNIXTIME] [--seed N] [--link PATH]\n"
                 "       kelvane-simchip --record FILE --epochs N [--start UNIXTIME] [--seed N]\n");
    return 2;
}

bool ParseNumber(const char* text, long long min, long long max, long long* out)
{
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CSimulatedChip::Options options;
    std::string record, link;
    long long epochs = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        long long number = 0;
        if (arg == "--unpaced") {
            options.paced = false;
        } else if (arg == "--start" && hasValue && ParseNumber(argv[++i], 0, 253402300799LL, &number)) {
            options.startUnixTime = number;
        } else if (arg == "--seed" && hasValue && ParseNumber(argv[++i], 0, 0xFFFFFFFFLL, &number)) {
            options.seed = static_cast<std::uint32_t>(number);
        } else if (arg == "--link" && hasValue) {
            link = argv[++i];
        } else if (arg == "--record" && hasValue) {
            record = argv[++i];
        } else if (arg == "--epochs" && hasValue && ParseNumber(argv[++i], 1, 100000000, &number)) {
            epochs = number;
        } else {
            return Usage();
        }
    }

    if (!record.empty() || epochs >= 0) {
        if (record.empty() || epochs < 0)
            return Usage();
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

    // Block the ending signals before the writer thread exists, then wait for one.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    CSimulatedChip chip(options);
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
    chip.Stop();
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}
