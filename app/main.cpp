// The kelvane executable: picks the emulated device, starts the simulated GPS
// chip when the device has one, opens the window and runs the dashboard.
#include "app/CDashboardApp.h"
#include "core/Notice.h"
#include "platform/device/ActiveDevice.h"
#include "platform/device/BuiltInProfiles.h"
#include "platform/device/ProfileFile.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sim/CSimulatedChip.h"
#include "platform/window/WindowHost.h"
#include "res/ArtworkResources.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "0.0.0"
#endif

// The one application object, constructed before start-up as the framework expects;
// it takes its name from the program file.
CDashboardApp theApp;

namespace {

constexpr int EXIT_USAGE = 2;

void PrintUsage(std::FILE* out)
{
    std::string names;
    for (const auto& name : BuiltInProfileNames())
        names += (names.empty() ? "" : ", ") + name;
    std::fprintf(out,
                 "Usage: kelvane [--device NAME|FILE]\n"
                 "A full-screen GPS dashboard for an emulated handheld.\n"
                 "\n"
                 "  --device NAME|FILE  the emulated device: a built-in one (%s)\n"
                 "                      or a device profile file (a name with a '/' is always a file);\n"
                 "                      default: default\n"
                 "  --help              show this help and exit\n"
                 "  --version           show the version and exit\n",
                 names.c_str());
}

struct Options {
    std::string device = "default";
    bool help = false;
    bool version = false;
};

// Fills options; prints the reason and returns false on a usage error.
bool ParseOptions(int argc, char** argv, Options& options)
{
    bool deviceGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string> device;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--device") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelvane: --device needs a device name or profile file\n");
                return false;
            }
            device = argv[++i];
        } else if (arg.rfind("--device=", 0) == 0) {
            device = std::string(arg.substr(9));
        } else {
            std::fprintf(stderr, "kelvane: unknown option '%s'\n", argv[i]);
            return false;
        }
        if (device) {
            if (deviceGiven) {
                std::fprintf(stderr, "kelvane: --device given twice\n");
                return false;
            }
            if (device->empty()) {
                std::fprintf(stderr, "kelvane: --device needs a device name or profile file\n");
                return false;
            }
            deviceGiven = true;
            options.device = *device;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "Try 'kelvane --help'.\n");
        return EXIT_USAGE;
    }
    if (options.help) {
        PrintUsage(stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kelvane %s\n", KELVANE_VERSION);
        return 0;
    }

    ProfileResult loaded = LoadProfile(options.device);
    if (!loaded.profile) {
        std::fprintf(stderr, "kelvane: %s\n", loaded.error.c_str());
        return 1;
    }
    DeviceProfile device = *loaded.profile;

    // The demo handset's GPS chip: a pseudo-terminal whose slave is its COM port.
    CSimulatedChip chip;
    if (!device.simulatedChipPort.empty()) {
        if (!chip.Start()) {
            std::fprintf(stderr, "kelvane: cannot start the simulated GPS chip on a pseudo-terminal\n");
            return 1;
        }
        device.portMap[device.simulatedChipPort] = chip.SlavePath();
    }
    SetActiveDevice(device);

    std::string error;
    if (!InstallProgramFolder(&error)) {
        // The dashboard still runs; only its sentence log has nowhere to go.
        Notice("cannot create the program folder, so no sentence log will be written: " + error);
    }

    SdlHost host;
    SdlHostOptions window;
    window.screenWidth = device.screenWidth;
    window.screenHeight = device.screenHeight;
    window.scale = device.windowScale;
    window.fullScreen = device.fullScreen;
    ArtworkView icon = FindArtworkPixels(APPLICATION_ICON_ID);
    window.icon = {icon.rgb, icon.width, icon.height};
    if (!host.Open(window, &error)) {
        std::fprintf(stderr, "kelvane: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    SetWindowHost(&host);

    AfxWinMain(theApp); // its result says nothing: the dialog's end is the program's end

    SetWindowHost(nullptr);
    chip.Stop();
    return 0;
}
