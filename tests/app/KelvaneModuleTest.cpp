// The kelvane program and its modules, from the build tree: it finds them beside its real
// location, also when started through a symbolic link from elsewhere; it maps the SDL
// module (and libSDL2) only when SDL is the window host, the HTTP module (and
// libmicrohttpd, GnuTLS) only when it serves; a copy of the program without a module it
// needs says so: once, reading no modem, for ModemManager; ending with status 1, for the
// SDL host and the remote view. No system bus is reachable, so ModemManager has no modems
// in any case.
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const fs::path KELVANE = KELVANE_BINARY_DIR "/app/kelvane";
const fs::path BUILD_MODULES = KELVANE_BUILD_MODULE_DIR;
constexpr char IDENTITY[] = "kelvane: identity source: ModemManager; no serial number: reading the GPS driver (gpsd)";
constexpr char NOT_LOADED[] = "kelvane: ModemManager support could not be loaded, so no modem is read: ";
constexpr char NO_SDL[] = "kelvane: cannot open the window: SDL support could not be loaded: ";
constexpr char NO_HTTP[] = "kelvane: cannot serve the remote view: HTTP server support could not be loaded: ";
constexpr char WAITING[] = "kelvane: waiting for gpsd at 127.0.0.1:1";

// A module the run cannot do without, and a run that needs it.
struct NeededModule {
    const char* file;
    const char* entry;
    std::vector<std::string> args;
    const char* said; // how the run ends without it
};
const NeededModule NEEDED_MODULES[] = {
    {"kelvane-sdl.so", "kelvane_sdl_module", {"--device", "qvga", "127.0.0.1:1"}, NO_SDL},
    {"kelvane-http.so", "kelvane_http_module",
     {"--device", "qvga", "--headless", "--serve", "127.0.0.1:0", "127.0.0.1:1"}, NO_HTTP},
};

std::vector<std::string> Command(const fs::path& program, const std::vector<std::string>& args)
{
    std::vector<std::string> command{program.string()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

class KelvaneModuleTest : public ::testing::Test {
protected:
    // A copy of the program, <tree>/bin/kelvane, whose module folder holds links to the
    // build tree's modules named (none: there is no module folder).
    fs::path CopyOfKelvane(const std::string& tree, std::initializer_list<const char*> modules) const
    {
        const fs::path program = m_dir / tree / "bin" / "kelvane";
        fs::create_directories(program.parent_path());
        fs::copy_file(KELVANE, program);
        fs::permissions(program, fs::perms::owner_all);
        if (modules.size() > 0)
            fs::create_directories(ModuleFolderOf(program));
        for (const char* module : modules)
            fs::create_symlink(BUILD_MODULES / module, ModuleFolderOf(program) / module);
        return program;
    }
    // Where a program at `program` looks for its modules: as the build tree's does.
    static fs::path ModuleFolderOf(const fs::path& program)
    {
        return (program.parent_path() / BUILD_MODULES.lexically_relative(KELVANE.parent_path())).lexically_normal();
    }
    EnvironmentChanges Environment(const std::string& display, const std::string& sdlDriver) const
    {
        return {{"DISPLAY", display},
                {"WAYLAND_DISPLAY", ""},
                {"SDL_VIDEODRIVER", sdlDriver},
                {"XDG_CONFIG_HOME", (m_dir / "config").string()},
                {"XDG_DATA_HOME", (m_dir / "data").string()},
                {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (m_dir / "no-bus").string()}};
    }
    TemporaryDirectory m_temporary{"kelvane-modules"};
    const fs::path m_dir = m_temporary.Path();
};

bool Maps(pid_t pid, const std::string& file)
{
    return ReadFileText("/proc/" + std::to_string(pid) + "/maps").find(file) != std::string::npos;
}

TEST_F(KelvaneModuleTest, TheProgramLoadsTheModemManagerModuleBesideItsRealLocation)
{
    const std::string profile =
        m_temporary.WriteFile("modem.ini", "[Device]\nBase=qvga\n[Identity]\nSource=modemmanager\n").string();
    fs::create_directory(m_dir / "linked");
    fs::create_symlink(KELVANE, m_dir / "linked" / "kelvane");
    // The window opens through SDL's offscreen driver, so the copy keeps that module.
    const fs::path copy = CopyOfKelvane("copied", {"kelvane-sdl.so"});

    struct Case {
        const char* what;
        fs::path program;
        bool loads;
    };
    const Case cases[] = {
        {"the build tree's program", KELVANE, true},
        {"a symbolic link to it", m_dir / "linked" / "kelvane", true},
        {"a copy without the ModemManager module", copy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = m_dir / "stderr";
        ChildProcess kelvane;
        // Port 1 of this machine: no gpsd, so it waits for one until it is ended.
        ASSERT_TRUE(kelvane.Start({c.program.string(), "--device", profile, "127.0.0.1:1"}, {}, log,
                                  Environment("", "offscreen")));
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
            EXPECT_NE(said.find(ModuleFolderOf(copy).string(), notice), std::string::npos) << said;
            EXPECT_EQ(said.find(NOT_LOADED, notice + 1), std::string::npos) << said;
        }
    }
}

// Xlib's host needs nothing of SDL and maps none of it; SDL's, on X or unseen, runs from
// the module of the build tree.
TEST_F(KelvaneModuleTest, OnlyTheSdlHostMapsTheSdlModule)
{
    XDisplay display;
    ASSERT_TRUE(display.Start(m_dir, "640x700x24")) << ReadFileText((m_dir / "xvfb.err").string());
    struct Case {
        const char* what;
        std::string display;
        std::string sdlDriver;
        bool sdl;
    };
    const Case cases[] = {
        {"Xlib on an X display", display.Name(), "", false},
        {"SDL on an X display", display.Name(), "x11", true},
        {"SDL unseen", "", "offscreen", true},
    };
    const std::string module = (BUILD_MODULES / "kelvane-sdl.so").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvironmentChanges env = Environment(c.display, c.sdlDriver);
        const fs::path log = m_dir / "stderr";
        ChildProcess kelvane;
        ASSERT_TRUE(kelvane.Start({KELVANE.string(), "--device", "qvga", "127.0.0.1:1"}, {}, log, env));
        // Running once its window is there (on X) or the module is mapped (unseen).
        bool ready = false;
        for (auto until = steady_clock::now() + seconds(20); !ready && kelvane.Running() && steady_clock::now() < until;
             std::this_thread::sleep_for(milliseconds(50))) {
            ready = c.display.empty()
                        ? Maps(kelvane.Pid(), module)
                        : RunProcess({"xdotool", "search", "--onlyvisible", "--name", "^Kelvane$"}, seconds(5), env)
                                  .exitCode == 0;
        }
        ASSERT_TRUE(ready) << ReadFileText(log);
        EXPECT_EQ(Maps(kelvane.Pid(), module), c.sdl);
        EXPECT_EQ(Maps(kelvane.Pid(), "libSDL2"), c.sdl);
        EXPECT_TRUE(kelvane.End());
    }
}

// Without its SDL module the program cannot open an SDL window, without its HTTP module it
// cannot serve: it says why and ends with status 1, whatever is in the module's place.
TEST_F(KelvaneModuleTest, ACopyWithoutAModuleItNeedsSaysSoAndEndsWithStatusOne)
{
    for (const NeededModule& module : NEEDED_MODULES) {
        SCOPED_TRACE(module.file);
        const std::string tree = fs::path(module.file).stem().string() + "-";
        const fs::path none = CopyOfKelvane(tree + "none", {});
        const fs::path text = CopyOfKelvane(tree + "text", {});
        fs::create_directories(ModuleFolderOf(text));
        std::ofstream(ModuleFolderOf(text) / module.file) << "not a module\n";
        const fs::path other = CopyOfKelvane(tree + "other", {});
        fs::create_directories(ModuleFolderOf(other));
        fs::create_symlink(BUILD_MODULES / "kelvane-modemmanager.so", ModuleFolderOf(other) / module.file);

        struct Case {
            const char* what;
            fs::path program;
            std::string reason; // the loader's, after the file's name
        };
        const Case cases[] = {
            {"no module folder", none, "cannot open shared object file"},
            {"a text file", text, ""},
            {"another module under its name", other, std::string("undefined symbol: ") + module.entry},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ProcessOutput run = RunProcess(Command(c.program, module.args), seconds(20), Environment("", "offscreen"));
            EXPECT_EQ(run.exitCode, 1) << run.err;
            const std::size_t said = run.err.find(module.said);
            ASSERT_NE(said, std::string::npos) << run.err;
            EXPECT_EQ(run.err.find((ModuleFolderOf(c.program) / module.file).string(), said),
                      said + std::strlen(module.said))
                << run.err;
            EXPECT_NE(run.err.find(c.reason, said), std::string::npos) << run.err;
        }
    }
}

// A copied tree whose module folder anyone may write, or whose module anyone may
// replace, holds a planted module in the place of one the run needs: the program refuses
// it before loading it, so the planted constructor never runs, and ends with status 1
// naming the path. The same module in a sound tree does run its constructor: the planting
// is real.
TEST_F(KelvaneModuleTest, APlantedModuleInACopiedTreeIsNeverLoaded)
{
    using fs::perms;
    const perms sound = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                        perms::others_exec;
    struct Case {
        const char* tree;
        perms folderMode;
        perms fileMode;
        const char* said; // nullptr: loaded
    };
    const Case cases[] = {
        {"writable-folder", perms::all, sound, "its folder "},
        {"writable-module", sound, perms::all, "the file can be written by its group and by others (mode 0777)"},
        {"sound", sound, sound, nullptr},
    };
    for (const NeededModule& module : NEEDED_MODULES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(module.file) + " " + c.tree);
            const std::string tree = fs::path(module.file).stem().string() + "-" + c.tree;
            const fs::path program = CopyOfKelvane(tree, {});
            const fs::path folder = ModuleFolderOf(program);
            fs::create_directories(folder);
            fs::copy_file(KELVANE_PLANTED_MODULE, folder / module.file);
            fs::permissions(folder / module.file, c.fileMode);
            fs::permissions(folder, c.folderMode);
            const fs::path marker = m_dir / (tree + ".ran");
            EnvironmentChanges env = Environment("", "offscreen");
            env["KELVANE_PLANTED_MARKER"] = marker.string();
            ProcessOutput run = RunProcess(Command(program, module.args), seconds(20), env);
            EXPECT_EQ(run.exitCode, 1) << run.err;
            const std::size_t said = run.err.find(module.said);
            ASSERT_NE(said, std::string::npos) << run.err;
            if (!c.said) {
                EXPECT_TRUE(fs::exists(marker)) << run.err;
                EXPECT_NE(run.err.find(std::string("undefined symbol: ") + module.entry, said), std::string::npos)
                    << run.err;
                continue;
            }
            EXPECT_FALSE(fs::exists(marker)) << "the planted module's constructor ran: " << run.err;
            EXPECT_NE(run.err.find("refused to load module " + (folder / module.file).string() + ": " + c.said, said),
                      std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("chmod go-w "), std::string::npos) << run.err;
        }
    }
}

// The HTTP module, and with it libmicrohttpd and GnuTLS, only in a run that serves the
// remote view, with a window or without; it starts serving before it waits for gpsd.
TEST_F(KelvaneModuleTest, OnlyARunThatServesMapsTheHttpModule)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool serves;
    };
    const Case cases[] = {
        {"a window", {"--device", "qvga", "127.0.0.1:1"}, false},
        {"headless, serving", {"--device", "qvga", "--headless", "--serve", "127.0.0.1:0", "127.0.0.1:1"}, true},
        {"a window, serving", {"--device", "qvga", "--serve", "127.0.0.1:0", "127.0.0.1:1"}, true},
    };
    const std::string module = (BUILD_MODULES / "kelvane-http.so").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log = m_dir / "stderr";
        ChildProcess kelvane;
        ASSERT_TRUE(kelvane.Start(Command(KELVANE, c.args), {}, log, Environment("", "offscreen")));
        std::string said;
        for (auto until = steady_clock::now() + seconds(20);
             said.find(WAITING) == std::string::npos && kelvane.Running() && steady_clock::now() < until;
             std::this_thread::sleep_for(milliseconds(20)))
            said = ReadFileText(log);
        ASSERT_NE(said.find(WAITING), std::string::npos) << said;
        EXPECT_EQ(said.find("serving the dashboard at http://127.0.0.1:") != std::string::npos, c.serves) << said;
        EXPECT_EQ(Maps(kelvane.Pid(), module), c.serves);
        EXPECT_EQ(Maps(kelvane.Pid(), "libmicrohttpd"), c.serves);
        EXPECT_EQ(Maps(kelvane.Pid(), "libgnutls"), c.serves);
        EXPECT_TRUE(kelvane.End());
    }
}

} // namespace
