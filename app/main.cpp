// The kelvane executable: picks the emulated device, starts the simulated GPS
// chip when the device has one, opens the window and runs the dashboard.
#include "app/CDashboardApp.h"
#include "app/CommandLine.h"
#include "app/DashboardSystem.h"
#include "app/RemoteServe.h"
#include "core/Notice.h"
#include "platform/device/ActiveDevice.h"
#include "platform/device/BuiltInProfiles.h"
#include "platform/device/ProfileFile.h"
#include "platform/display/ScreenPlacement.h"
#include "platform/sdl/SdlHostModule.h"
#include "platform/sim/SimulatedChip.h"
#include "platform/sim/NmeaReplayFile.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/WindowHost.h"
#include "platform/x11/DisplayLoss.h"
#include "platform/x11/XlibHost.h"
#include "res/ArtworkResources.h"
#include "ui/DashboardTickSink.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::fputs(KelvaneUsage(names).c_str(), out);
}

// The demo handset's identity: its serial number selects the serial source.
void UseSerialHandset(DeviceProfile& device)
{
    const DeviceProfile demo = *BuiltInProfile("demo");
    device.identitySource = demo.identitySource;
    device.identity = demo.identity;
    device.simulatedChipPort = demo.simulatedChipPort;
    device.portMap.erase(demo.simulatedChipPort);
}

// The window host for this run: Xlib directly on an X display, SDL where the user
// names one of its drivers (SDL_VIDEODRIVER) or on anything else (Wayland, the console).
std::unique_ptr<IWindowHost> OpenWindowHost(const WindowOptions& options, std::string* error)
{
    const char* display = std::getenv("DISPLAY");
    const char* sdlDriver = std::getenv("SDL_VIDEODRIVER");
    if (display && *display && !(sdlDriver && *sdlDriver)) {
        auto host = std::make_unique<XlibHost>();
        if (!host->Open(options, error))
            return nullptr;
        return host;
    }
    return OpenSdlHostModule(options, error); // only now is SDL loaded
}

// A full-screen window whose profile gives no size: the screen is laid out for the
// display, turned as the picture is, so it fills the panel. A display that stays
// landscape keeps the profile's screen between bars, and says how to fill it.
void FitTheScreenToTheDisplay(const IWindowHost& host, DeviceProfile& device)
{
    int displayW = 0;
    int displayH = 0;
    if (!host.DisplaySize(&displayW, &displayH))
        return;
    const KioskScreen screen =
        KioskScreenSize(displayW, displayH, device.windowRotation, device.screenWidth, device.screenHeight);
    device.screenWidth = screen.w;
    device.screenHeight = screen.h;
    if (screen.fills)
        return;
    const bool turned = device.windowRotation == 90 || device.windowRotation == 270;
    const ShownSize shown = RotatedSize(displayW, displayH, device.windowRotation);
    if (shown.w <= shown.h)
        return; // portrait, but larger than a screen may be: nothing to turn
    Notice("the display is " + std::to_string(displayW) + "x" + std::to_string(displayH) +
           (turned ? ", turned wider than tall by [Window] Rotate=" + std::to_string(device.windowRotation) : ", wider than tall") +
           ", and the screens are portrait: the " + std::to_string(device.screenWidth) + "x" +
           std::to_string(device.screenHeight) + " screen is shown between bars; [Window] Rotate=" +
           (turned ? "0" : "90") + " turns it to fill the display");
}

} // namespace

int main(int argc, char** argv)
{
    KelvaneOptions options;
    std::string problem;
    if (!ParseKelvaneOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &problem,
                             BuiltInProfileNames())) {
        std::fprintf(stderr, "kelvane: %s\nTry 'kelvane --help'.\n", problem.c_str());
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
    SetNoticesQuiet(options.quiet);
    bool serve = false;
    if (!RemoteViewWanted(options, device, &serve, &problem)) {
        std::fprintf(stderr, "kelvane: %s\n", problem.c_str());
        return EXIT_USAGE;
    }
    if (options.gpsd) {
        device.gpsdHost = options.gpsd->host;
        device.gpsdPort = options.gpsd->port;
        device.gpsdDevice = options.gpsd->device;
    }
    // -u, else GPSD_UNITS as gpsd's clients read it, else the stored setting.
    std::string unitsNote;
    if (std::optional<DisplayUnits> units = ChooseRunUnits(options.units, std::getenv("GPSD_UNITS"), &unitsNote)) {
        theApp.OverrideProfileInt(L"Metric", *units == DisplayUnits::Metric ? 1 : 0);
        if (*units == DisplayUnits::Nautical)
            theApp.m_uncheckedUnits = DisplayUnits::Nautical;
    }
    if (!unitsNote.empty())
        Notice(unitsNote);

    // A replay goes where the demo handset's chip would: through the serial path.
    NmeaReplayFile replay;
    SimulatedChip::Options chipOptions;
    if (!options.replayFile.empty()) {
        std::string why;
        if (!replay.Open(options.replayFile, options.loop, &why)) {
            std::fprintf(stderr, "kelvane: cannot replay %s\n", why.c_str());
            // A path that names no regular file is a wrong argument; a file that is
            // no recording could not start the run.
            return replay.NotAFile() ? EXIT_USAGE : 1;
        }
        if (std::string cause = replay.Check().WhyNothingDecodes(); !cause.empty())
            Notice(options.replayFile + ": nothing in " + replay.CheckedPart() + " is shown: " + cause);
        else if (std::string skipped = replay.Check().OtherTalkersNote(); !skipped.empty())
            Notice(options.replayFile + ": " + skipped);
        UseSerialHandset(device);
        chipOptions.epochs = [&replay, file = options.replayFile]() -> std::optional<std::string> {
            std::optional<std::string> epoch = replay.NextEpoch();
            if (!epoch)
                Notice("replay of " + file + " ended; the receiver is silent from now on");
            return epoch;
        };
    }

    // The demo handset's GPS chip: a pseudo-terminal whose slave is its COM port.
    SimulatedChip chip(chipOptions);
    if (!device.simulatedChipPort.empty()) {
        if (!chip.Start()) {
            std::fprintf(stderr, "kelvane: cannot start the simulated GPS chip on a pseudo-terminal\n");
            return 1;
        }
        device.portMap[device.simulatedChipPort] = chip.SlavePath();
    }
    // The window first: a kiosk's screen is the display's size, which only its host knows.
    std::string error;
    WindowOptions window;
    window.screenWidth = device.screenWidth;
    window.screenHeight = device.screenHeight;
    window.scale = device.windowScale;
    window.fullScreen = device.fullScreen;
    window.rotation = device.windowRotation;
    ArtworkView icon = FindArtworkPixels(APPLICATION_ICON_ID);
    window.icon = {icon.rgb, icon.width, icon.height};
    std::unique_ptr<IWindowHost> host =
        options.headless ? std::make_unique<HeadlessHost>() : OpenWindowHost(window, &error);
    if (!host) {
        std::fprintf(stderr, "kelvane: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    if (device.fullScreen && !device.screenSizeGiven)
        FitTheScreenToTheDisplay(*host, device);

    // The process-wide settings of this run, put back in order at the end of this scope.
    DashboardSystem system(device);

    if (!InstallProgramFolder(&error)) {
        // The dashboard still runs; only its sentence log has nowhere to go.
        Notice("cannot create the program folder, so no sentence log will be written: " + error);
    }

    // The remote view starts before the dashboard runs, so a port it cannot have ends the start.
    RemoteView remote;
    if (serve && !StartRemoteView(options, device, remote, &error)) {
        std::fprintf(stderr, "kelvane: cannot serve the remote view: %s\n", error.c_str());
        return 1;
    }
    ScopedDashboardTickSink ticks(serve ? &remote : nullptr);
    SetWindowHost(host.get());

    AfxWinMain(theApp); // its result says nothing: the dialog's end is the program's end

    SetWindowHost(nullptr);
    remote.Stop();
    host.reset(); // before the settings it was shown with go
    chip.Stop();
    // The dialog ended in order, its log written, but not because the user asked.
    return DisplayLost() ? 1 : 0;
}
