// The kelvane program finds its ModemManager module beside its real location: in the
// build tree, also when started through a symbolic link from elsewhere; a copy of the
// program with no module folder beside it says so once and reads no modem. No system
// bus is reachable, so ModemManager has no modems in any case.
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const fs::path KELVANE = KELVANE_BINARY_DIR "/app/kelvane";
constexpr char IDENTITY[] = "kelvane: identity source: ModemManager; no serial number: reading the GPS driver (gpsd)";
constexpr char NOT_LOADED[] = "kelvane: ModemManager support could not be loaded, so no modem is read: ";

TEST(KelvaneModuleTest, TheProgramLoadsTheModuleBesideItsRealLocation)
{
    TemporaryDirectory temporary{"kelvane-modules"};
    const fs::path dir = temporary.Path();
    const std::string profile =
        temporary.WriteFile("modem.ini", "[Device]\nBase=qvga\n[Identity]\nSource=modemmanager\n").string();
    fs::create_directory(dir / "linked");
    fs::create_symlink(KELVANE, dir / "linked" / "kelvane");
    fs::create_directory(dir / "copied");
    fs::copy_file(KELVANE, dir / "copied" / "kelvane");
    fs::permissions(dir / "copied" / "kelvane", fs::perms::owner_all);

    struct Case {
        const char* what;
        fs::path program;
        bool loads;
    };
    const Case cases[] = {
        {"the build tree's program", KELVANE, true},
        {"a symbolic link to it", dir / "linked" / "kelvane", true},
        {"a copy without modules", dir / "copied" / "kelvane", false},
    };
    const EnvironmentChanges env = {{"DISPLAY", ""},
                                    {"WAYLAND_DISPLAY", ""},
                                    {"SDL_VIDEODRIVER", "offscreen"},
                                    {"XDG_CONFIG_HOME", (dir / "config").string()},
                                    {"XDG_DATA_HOME", (dir / "data").string()},
                                    {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = dir / "stderr";
        ChildProcess kelvane;
        // Port 1 of this machine: no gpsd, so it waits for one until it is ended.
        ASSERT_TRUE(kelvane.Start({c.program.string(), "--device", profile, "127.0.0.1:1"}, {}, log, env));
        std::string said;
        for (auto until = steady_clock::now() + seconds(20);
             said.find(IDENTITY) == std::string::npos && kelvane.Running() && steady_clock::now() < until;
             std::this_thread::sleep_for(milliseconds(20)))
            said = ReadFileText(log);
        said = ReadFileText(log);
        EXPECT_TRUE(kelvane.End());
        EXPECT_NE(said.find(IDENTITY), std::string::npos) << said;
        const std::size_t notice = said.find(NOT_LOADED);
        if (c.loads) {
            EXPECT_EQ(notice, std::string::npos) << said;
        } else {
            ASSERT_NE(notice, std::string::npos) << said;
            // It names the folder beside the copy, and comes once.
            EXPECT_NE(said.find((dir / "lib").string(), notice), std::string::npos) << said;
            EXPECT_EQ(said.find(NOT_LOADED, notice + 1), std::string::npos) << said;
        }
    }
}

} // namespace
