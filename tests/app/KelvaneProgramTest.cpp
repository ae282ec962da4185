// The kelvane executable itself: its command line, and the demo device in a real
// window on a private Xvfb display, driven with xdotool and read back with
// ImageMagick's import.
#include "tests/support/XDisplay.h"
#include "tests/support/Captures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "res/ArtworkResources.h"
#include "ui/ScreenLayouts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const std::string KELVANE = KELVANE_BINARY_DIR "/app/kelvane";

class KelvaneTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        return m_temporary.WriteFile(name, text).string();
    }
    // No display and no settings of the user's: nothing can leak either way.
    EnvironmentChanges QuietEnvironment() const
    {
        return {{"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"SDL_VIDEODRIVER", ""},
                {"GPSD_UNITS", ""},
                {"XDG_CONFIG_HOME", (m_dir / "config").string()},
                {"XDG_DATA_HOME", (m_dir / "data").string()}};
    }
    TemporaryDirectory m_temporary{"kelvane-e2e"};
    const fs::path m_dir = m_temporary.Path();
};

TEST_F(KelvaneTest, CommandLineTakesItsOptionsAndRefusesTheRest)
{
    std::string badValue = Write("bad.ini", "# device\n[Display]\nWidth=wide\n");
    std::string unknownKey = Write("typo.ini", "[Display]\nWidht=240\n");
    std::string landscape = Write("landscape.ini", "[Display]\nWidth=800\nHeight=480\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out; // expected within stdout
        const char* err; // expected within stderr
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: kelvane [--device NAME|FILE] [-u m|i|n] [--quiet] [SERVER[:PORT[:DEVICE]]]", ""},
        {{"-h"}, 0, "default, qvga, smartphone, demo", ""},
        {{"--version"}, 0, "kelvane ", ""},
        {{"--fullscreen"}, 2, "", "kelvane: unknown option '--fullscreen'\nTry 'kelvane --help'."},
        {{"-x"}, 2, "", "unknown option '-x'"},
        {{"demo"}, 2, "", "'demo' is a built-in device: --device demo runs on it"},
        {{"-V"}, 0, "kelvane ", ""},
        {{"gps1", "gps2"}, 2, "", "more than one gpsd source given ('gps2')"},
        {{"::1:2947"}, 2, "", "write [::1]:2947 for port 2947"},
        {{"-u", "x"}, 2, "", "-u wants m (metric), i (imperial) or n (nautical)"},
        {{"--replay", (m_dir / "missing.nmea").string()}, 2, "", "cannot replay"},
        {{"--replay", m_dir.string()}, 2, "", "is a directory"},
        {{"--replay", "/dev/null"}, 2, "", "/dev/null: is not a regular file"},
        {{"--replay", Write("empty.nmea", "")}, 1, "", "empty.nmea: no NMEA 0183 sentence"},
        {{"--device", landscape}, 1, "", "wider than tall"},
        {{"--device"}, 2, "", "--device needs a device name or profile file"},
        {{"--device="}, 2, "", "--device needs a device name or profile file"},
        {{"--device", "demo", "--device=qvga"}, 2, "", "--device given twice"},
        {{"--device", "palmtop"}, 1, "", "kelvane: palmtop: neither a built-in device"},
        {{"--device", (m_dir / "missing.ini").string()}, 1, "", "missing.ini: cannot read the device profile file"},
        {{"--device", badValue}, 1, "", ":3: [Display] Width: \"wide\" is not a size"},
        {{"--device=" + unknownKey}, 1, "", ":2: [Display] Widht: unknown key"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {KELVANE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProcessOutput run = RunProcess(argv, seconds(20), QuietEnvironment());
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (c.status != 0) {
            EXPECT_TRUE(run.out.empty()) << "errors go to stderr: " << run.out;
        }
    }
    EXPECT_FALSE(fs::exists(m_dir / "config")) << "a refused start writes no settings";
}

// A FIFO is no recording: refused at once with the usage status, where an open
// that waits for a writer would hang with no window and no message.
TEST_F(KelvaneTest, ReplayOfAFifoIsRefusedAtOnce)
{
    const fs::path fifo = m_dir / "gps.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProcessOutput run = RunProcess({KELVANE, "--replay", fifo.string()}, seconds(20), QuietEnvironment());
    EXPECT_EQ(run.exitCode, 2) << "-1: it hung until killed; " << run.err;
    EXPECT_NE(run.err.find("kelvane: cannot replay " + fifo.string() + ": is not a regular file"), std::string::npos)
        << run.err;
}

TEST_F(KelvaneTest, WithoutItsDisplayItFailsAndSaysWhy)
{
    auto env = QuietEnvironment();
    env["SDL_VIDEODRIVER"] = "x11"; // and no DISPLAY
    ProcessOutput run = RunProcess({KELVANE, "--device", "qvga"}, seconds(20), env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("kelvane: cannot open the window"), std::string::npos) << run.err;
}

// DISPLAY names a display that is not there: the X host says which one it wanted.
// (A number far above those the tests' servers take, as they take the lowest free one.)
TEST_F(KelvaneTest, WithItsXDisplayGoneItFailsAndNamesIt)
{
    auto env = QuietEnvironment();
    env["DISPLAY"] = ":32767";
    ProcessOutput run = RunProcess({KELVANE, "--device", "qvga"}, seconds(20), env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("kelvane: cannot open the window: cannot reach the X display ':32767' that DISPLAY names"),
              std::string::npos)
        << run.err;
}

// SDL would fall back to a driver that shows nothing; unless one is asked for, a
// missing display is an error.
// Its own message is the only word: no driver SDL tries on the way says anything of its own
// (libwayland would complain of XDG_RUNTIME_DIR where no Wayland server can be named).
TEST_F(KelvaneTest, WithNoDisplayAtAllItFailsAndSaysWhy)
{
    const fs::path runtime = m_dir / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const struct {
        const char* what;
        std::string runtimeDir; // "" unset
        std::string waylandDisplay;
    } cases[] = {
        {"no runtime folder", "", ""},
        {"a runtime folder without a server", runtime.string(), ""},
        {"a Wayland name but no runtime folder", "", "wayland-0"},
        {"a relative runtime folder", "run/user", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto env = QuietEnvironment();
        env["XDG_RUNTIME_DIR"] = c.runtimeDir;
        env["WAYLAND_DISPLAY"] = c.waylandDisplay;
        ProcessOutput run = RunProcess({KELVANE, "--device", "qvga"}, seconds(20), env);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "kelvane: cannot open the window: no display to show the dashboard on (is DISPLAY or "
                           "WAYLAND_DISPLAY set?); SDL_VIDEODRIVER=offscreen runs it unseen\n");
    }
}

// GPSD_UNITS is read as gpsd's clients read it; a word they would ignore is named, once.
TEST_F(KelvaneTest, AGpsdUnitsWordItCannotReadIsNamed)
{
    auto env = QuietEnvironment();
    env["GPSD_UNITS"] = "furlongs";
    ProcessOutput run = RunProcess({KELVANE, "--device", "qvga"}, seconds(20), env);
    EXPECT_EQ(run.exitCode, 1) << "and no display, as before";
    EXPECT_NE(run.err.find("kelvane: GPSD_UNITS='furlongs' is not metric, imperial or nautical; it is ignored\n"),
              std::string::npos)
        << run.err;
    env["GPSD_UNITS"] = "nautical";
    run = RunProcess({KELVANE, "--device", "qvga"}, seconds(20), env);
    EXPECT_EQ(run.err.find("GPSD_UNITS"), std::string::npos) << run.err;
    env["GPSD_UNITS"] = "furlongs";
    run = RunProcess({KELVANE, "--device", "qvga", "-u", "m"}, seconds(20), env);
    EXPECT_EQ(run.err.find("GPSD_UNITS"), std::string::npos) << "-u comes first: " << run.err;
}

// The settings kept by hand in a group of their own do nothing; the start says so, once,
// naming the group that holds them.
// A profile anyone may write says nothing of where this run writes: refused at the
// start, naming the file and the fix, before any folder of its Root= is made.
TEST_F(KelvaneTest, AProfileAnyoneMayWriteIsRefusedBeforeItsRootIsMade)
{
    const fs::path root = m_dir / "planted-root";
    const std::string profile = Write("shared.ini", "[Device]\nBase=qvga\nRoot=" + root.string() + "\n");
    ASSERT_EQ(chmod(profile.c_str(), 0666), 0);
    ProcessOutput run = RunProcess({KELVANE, "--device", profile, "127.0.0.1:1"}, seconds(20), QuietEnvironment());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("kelvane: " + profile + ": not taken as a device profile: it can be written by its group "
                           "and by others (mode 0666); if it is as it should be, make it writable by its owner only: "
                           "chmod go-w " + profile + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(KelvaneTest, ASettingWhereItIsNotReadIsNamedAtTheStart)
{
    const fs::path hive = m_dir / "config" / "kelvane" / "registry.ini";
    fs::create_directories(hive.parent_path());
    std::ofstream(hive) << "[Settings]\nMetric=0\n";
    auto env = QuietEnvironment();
    env["SDL_VIDEODRIVER"] = "offscreen";
    const fs::path err = m_dir / "kelvane.err";
    ChildProcess kelvane;
    ASSERT_TRUE(kelvane.Start({KELVANE, "--device", "qvga", "127.0.0.1:1"}, (m_dir / "kelvane.out"), err, env));
    const std::string line = "kelvane: " + hive.string() +
                             ": [Settings] is not read; the settings are Metric in "
                             "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]\n";
    const auto deadline = steady_clock::now() + seconds(20);
    while (ReadFileText(err).find(line) == std::string::npos && kelvane.Running() && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(50));
    kelvane.End();
    const std::string said = ReadFileText(err);
    const std::size_t at = said.find(line);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "once: " << said;
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::string rgb;
    std::uint32_t At(int x, int y) const
    {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<std::uint8_t>(rgb[i]) << 16 | static_cast<std::uint8_t>(rgb[i + 1]) << 8 |
               static_cast<std::uint8_t>(rgb[i + 2]);
    }
};

class KelvaneWindowTest : public KelvaneTest {
protected:
    // A fixture may pick another display size in its constructor.
    int DISPLAY_W = 800;
    int DISPLAY_H = 700;

    void SetUp() override
    {
        KelvaneTest::SetUp();
        ASSERT_TRUE(m_display.Start(m_dir, std::to_string(DISPLAY_W) + "x" + std::to_string(DISPLAY_H) + "x24"))
            << ReadFileText((m_dir / "xvfb.err").string());
    }
    EnvironmentChanges DisplayEnvironment() const
    {
        auto env = QuietEnvironment();
        env["DISPLAY"] = m_display.Name();
        return env;
    }
    ProcessOutput X(const std::vector<std::string>& argv)
    {
        return RunProcess(argv, seconds(10), DisplayEnvironment());
    }
    bool Shoot(Screenshot& shot)
    {
        std::string file = (m_dir / "shot.rgb").string();
        ProcessOutput run = X({"import", "-window", "root", "-depth", "8", "rgb:" + file});
        shot.width = DISPLAY_W;
        shot.height = DISPLAY_H;
        shot.rgb = ReadFileText(file);
        return run.exitCode == 0 && shot.rgb.size() == static_cast<std::size_t>(DISPLAY_W) * DISPLAY_H * 3;
    }
    // The top-left corner of the window named Kelvane, once it is mapped.
    std::optional<std::pair<int, int>> FindWindow(milliseconds limit)
    {
        auto deadline = steady_clock::now() + limit;
        do {
            ProcessOutput run = X({"xdotool", "search", "--onlyvisible", "--name", "^Kelvane$", "getwindowgeometry",
                               "--shell"});
            auto x = run.out.find("\nX=");
            auto y = run.out.find("\nY=");
            if (run.exitCode == 0 && x != std::string::npos && y != std::string::npos)
                return std::pair{std::atoi(run.out.c_str() + x + 3), std::atoi(run.out.c_str() + y + 3)};
            std::this_thread::sleep_for(milliseconds(50));
        } while (steady_clock::now() < deadline);
        return std::nullopt;
    }

    XDisplay m_display;
};

constexpr std::uint32_t BAR = 0x848484;

// Where the emulated screen appears on the display: its top-left corner and scale.
struct Placement {
    int x = 0;
    int y = 0;
    double scale = 1.0;
    // The display pixels showing a rectangle of the screen, less a margin a
    // filtered scale may blend with the neighbours.
    ScreenRect Show(const ScreenRect& r) const
    {
        int margin = scale == 1.0 ? 0 : 2;
        return {x + static_cast<int>(r.left * scale) + margin, y + static_cast<int>(r.top * scale) + margin,
                x + static_cast<int>(r.right * scale) - margin, y + static_cast<int>(r.bottom * scale) - margin};
    }
    std::pair<int, int> Centre(const ScreenRect& r) const
    {
        ScreenRect d = Show(r);
        return {(d.left + d.right) / 2, (d.top + d.bottom) / 2};
    }
};

// The share of a display rectangle not in the bar's colour.
double PictureShare(const Screenshot& s, const ScreenRect& d)
{
    int other = 0;
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x)
            other += s.At(x, y) != BAR;
    return static_cast<double>(other) / (d.Width() * d.Height());
}

// The share of a display rectangle that differs between two screenshots.
double Differing(const Screenshot& a, const Screenshot& b, const ScreenRect& d)
{
    int changed = 0;
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x)
            changed += a.At(x, y) != b.At(x, y);
    return static_cast<double>(changed) / (d.Width() * d.Height());
}

class KelvaneDashboardTest : public KelvaneWindowTest {
protected:
    // Starts kelvane on a profile written from profileText.
    void Start(const std::string& profileText, const EnvironmentChanges& more = {})
    {
        std::string profile = Write("device.ini", profileText);
        m_started = steady_clock::now();
        EnvironmentChanges env = DisplayEnvironment();
        for (const auto& [name, value] : more)
            env[name] = value;
        ASSERT_TRUE(m_kelvane.Start({KELVANE, "--device", profile}, m_dir / "kelvane.out", m_dir / "kelvane.err", env));
    }

    // Waits for the first frame (bar colour at both ends of the bar), then checks
    // the bar buttons' pictures, clicks Detail View and sees the screen switch.
    void ClickDetailViewAndSeeTheSwitch(const Placement& place, const FrameLayout& frame)
    {
        const int barMiddle = frame.whole.bottom - frame.barHeight / 2;
        auto [leftX, barY] = place.Centre({0, barMiddle - 1, 4, barMiddle + 1});
        auto [rightX, unused] = place.Centre({frame.whole.right - 4, barMiddle - 1, frame.whole.right, barMiddle + 1});
        // Waited for from here, not from the start: a window just resized (or a busy
        // machine) draws its frame at the new place a moment later.
        Screenshot before;
        bool framed = false;
        const auto waiting = steady_clock::now();
        do {
            ASSERT_TRUE(Shoot(before));
            framed = before.At(leftX, barY) == BAR && before.At(rightX, barY) == BAR;
        } while (!framed && steady_clock::now() - waiting < seconds(10));
        ASSERT_TRUE(framed) << "no dashboard frame where it belongs within ten seconds";

        // Each bar button shows its picture at its place: mostly not the bar's colour.
        for (const ScreenRect& button : {frame.viewButton, frame.detailButton, frame.exitButton})
            EXPECT_GT(PictureShare(before, place.Show(button)), 0.3) << "no picture at x " << button.left;

        // A real click on Detail View switches the screen: its button dims, View
        // lights up, and the page above the bar is another picture.
        auto [cx, cy] = place.Centre(frame.detailButton);
        ProcessOutput click = X({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click", "1"});
        ASSERT_EQ(click.exitCode, 0) << click.err;
        Screenshot after;
        bool switched = false;
        auto clicked = steady_clock::now();
        do {
            ASSERT_TRUE(Shoot(after));
            switched = Differing(before, after, place.Show(frame.detailButton)) > 0.1 &&
                       Differing(before, after, place.Show(frame.viewButton)) > 0.1 &&
                       Differing(before, after, place.Show(frame.page)) > 0.3;
        } while (!switched && steady_clock::now() - clicked < seconds(3));
        EXPECT_TRUE(switched) << "the click on Detail View did not switch the screen";
        EXPECT_LT(Differing(before, after, place.Show(frame.exitButton)), 0.01) << "Exit looks the same on both";
        EXPECT_EQ(after.At(leftX, barY), BAR);
        ASSERT_TRUE(m_kelvane.Running()) << "a click on Detail View must not end the program";
    }

    // Whether the dashboard has said it reads a fix, waiting up to 30 s: the chip starts
    // its epochs on whole seconds, and a busy machine starts the program late.
    bool WaitForTheFirstFix()
    {
        const auto deadline = steady_clock::now() + seconds(30);
        const auto said = [&] {
            return ReadFileText((m_dir / "kelvane.err").string()).find("kelvane: the receiver has a fix")
                != std::string::npos;
        };
        while (!said() && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(50));
        return said();
    }

    // Escape ends the dashboard with status 0.
    void EndWithEscape()
    {
        // A few epochs before ending, so the sentence log has them.
        std::this_thread::sleep_until(m_started + milliseconds(3500));
        WaitForTheFirstFix();
        ProcessOutput key = X({"xdotool", "key", "Escape"});
        ASSERT_EQ(key.exitCode, 0) << key.err;
        auto status = m_kelvane.Wait(seconds(10));
        ASSERT_TRUE(status) << "Escape did not end the dashboard";
        EXPECT_EQ(*status, 0) << ReadFileText((m_dir / "kelvane.err").string());
    }

    void ExpectTheSentenceLog(const fs::path& root)
    {
        // The serial path ran: the simulated chip's sentences are in the log.
        std::string log = ReadFileText((root / "Program Files" / "Wayfen" / "GPSdata.txt").string());
        EXPECT_EQ(log.rfind("$GPGGA,", 0), 0u) << log;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("$GP", 0), 0u) << line;
    }

    ChildProcess m_kelvane;
    steady_clock::time_point m_started;
};

// Whatever ends the program but a crash, it ends in order: the dialog closes, the
// reader is destroyed and the sentence log written, and under AddressSanitizer no
// object is used after the end of the process took it away.
class KelvaneEndingTest : public KelvaneDashboardTest {
protected:
    fs::path StartDemo(const EnvironmentChanges& more = {})
    {
        fs::path root = m_dir / "device";
        Start("[Device]\nBase=demo\nRoot=" + root.string() + "\n[Window]\nScale=1\n", more);
        EXPECT_TRUE(FindWindow(seconds(10))) << ReadFileText((m_dir / "kelvane.err").string());
        // Until the dashboard reads a fix, so the log has sentences to hold.
        EXPECT_TRUE(WaitForTheFirstFix()) << ReadFileText((m_dir / "kelvane.err").string());
        return root;
    }
    void ExpectAnOrderlyEnd(int expectedStatus)
    {
        auto status = m_kelvane.Wait(seconds(10));
        ASSERT_TRUE(status) << "kelvane did not end: " << ReadFileText((m_dir / "kelvane.err").string());
        const std::string err = ReadFileText((m_dir / "kelvane.err").string());
        EXPECT_EQ(*status, expectedStatus) << err;
        EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    }
    // The X server goes while the dashboard runs: status 1, said so, the log written.
    void ExpectTheDisplayLossToEndIt(const EnvironmentChanges& more = {})
    {
        fs::path root = StartDemo(more);
        m_display.Stop();
        ExpectAnOrderlyEnd(1);
        EXPECT_NE(ReadFileText((m_dir / "kelvane.err").string()).find("kelvane: the X display went away"),
                  std::string::npos);
        ExpectTheSentenceLog(root);
    }
};

// Through Xlib and through SDL alike: the hosts share one handling of the ending signals.
TEST_F(KelvaneEndingTest, SigtermSigintAndAHangUpEachEndItWithTheLogWritten)
{
    const struct {
        const char* host;
        EnvironmentChanges environment;
    } hosts[] = {{"Xlib", {}}, {"SDL", {{"SDL_VIDEODRIVER", "x11"}}}};
    for (const auto& host : hosts) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(host.host) + ", " + strsignal(signal));
            fs::path root = StartDemo(host.environment);
            ASSERT_EQ(kill(m_kelvane.Pid(), signal), 0);
            ExpectAnOrderlyEnd(0);
            ExpectTheSentenceLog(root);
            fs::remove_all(root);
            m_kelvane.End();
        }
    }
}

TEST_F(KelvaneEndingTest, TheXDisplayGoingAwayEndsItInOrderWithTheLogWritten)
{
    ExpectTheDisplayLossToEndIt();
}

// The frame sent over the connection (a remote display) instead of shared with the server.
TEST_F(KelvaneEndingTest, TheXDisplayGoingAwayWithTheFrameSentOverTheConnectionEndsItInOrder)
{
    ExpectTheDisplayLossToEndIt({{"KELVANE_X11_NO_MITSHM", "1"}});
}

// The same through SDL, loaded as a module after the start: the program's watch still
// covers the window's connection and every other one SDL opens.
TEST_F(KelvaneEndingTest, TheXDisplayGoingAwayUnderSdlEndsItInOrderWithTheLogWritten)
{
    ExpectTheDisplayLossToEndIt({{"SDL_VIDEODRIVER", "x11"}});
}

TEST_F(KelvaneDashboardTest, DemoDeviceRunsInAWindowAndEndsWithEscape)
{
    fs::path root = m_dir / "device";
    Start("[Device]\nBase=demo\nRoot=" + root.string() + "\n[Window]\nScale=1\n");
    auto corner = FindWindow(seconds(10));
    ASSERT_TRUE(corner) << ReadFileText((m_dir / "kelvane.err").string());
    auto [wx, wy] = *corner;
    ASSERT_TRUE(wx >= 0 && wy >= 0 && wx + 480 <= DISPLAY_W && wy + 640 <= DISPLAY_H) << wx << "," << wy;

    // The demo device is a 480x640 Pocket PC: the large layout.
    ClickDetailViewAndSeeTheSwitch({wx, wy, 1.0}, ComputeFrameLayout({0, 0, 480, 640}, true));
    EndWithEscape();
    ExpectTheSentenceLog(root);

    // Reading "Metric" created its key path under this program's name, and wrote no value.
    std::string hive = ReadFileText((m_dir / "config" / "kelvane" / "registry.ini").string());
    EXPECT_NE(hive.find("[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]"), std::string::npos) << hive;
    EXPECT_EQ(hive.find("Metric"), std::string::npos) << hive;
}

// On an X display the window is Xlib's own unless SDL_VIDEODRIVER asks for SDL: that
// way still shows the dashboard, takes the clicks and ends with Escape.
TEST_F(KelvaneDashboardTest, WithAnSdlDriverNamedItRunsThroughSdl)
{
    fs::path root = m_dir / "device";
    Start("[Device]\nBase=demo\nRoot=" + root.string() + "\n[Window]\nScale=1\n", {{"SDL_VIDEODRIVER", "x11"}});
    auto corner = FindWindow(seconds(10));
    ASSERT_TRUE(corner) << ReadFileText((m_dir / "kelvane.err").string());
    ClickDetailViewAndSeeTheSwitch({corner->first, corner->second, 1.0}, ComputeFrameLayout({0, 0, 480, 640}, true));
    EndWithEscape();
    ExpectTheSentenceLog(root);
}

// On a kiosk the small screen is stretched over the display between bars, and a
// click still lands on the button drawn under it.
TEST_F(KelvaneDashboardTest, KioskStretchesAQvgaScreenAndClicksLandWhereDrawn)
{
    fs::path root = m_dir / "device";
    Start("[Device]\nBase=demo\nRoot=" + root.string() +
          "\n[Display]\nWidth=240\nHeight=320\n[Window]\nFullScreen=true\n");
    auto corner = FindWindow(seconds(10));
    ASSERT_TRUE(corner) << ReadFileText((m_dir / "kelvane.err").string());
    EXPECT_EQ(*corner, std::pair(0, 0));

    // 800x700 shows 240x320 at 700/320, centred between bars.
    const double scale = 700.0 / 320.0;
    const int left = (DISPLAY_W - static_cast<int>(240 * scale)) / 2;
    ClickDetailViewAndSeeTheSwitch({left, 0, scale}, ComputeFrameLayout({0, 0, 240, 320}, false));
    Screenshot shot;
    ASSERT_TRUE(Shoot(shot));
    EXPECT_EQ(shot.At(left / 2, DISPLAY_H / 2), 0u) << "the bars are black";
    EndWithEscape();
    ExpectTheSentenceLog(root);
}

// The desktop window made larger by the user (xdotool, as a window manager would): the
// screen follows, scaled to the new size with its proportions kept, no black margin
// anywhere, and a click lands on the button drawn under it.
TEST_F(KelvaneDashboardTest, AWindowMadeLargerShowsTheScreenScaledAndClicksLandWhereDrawn)
{
    fs::path root = m_dir / "device";
    Start("[Device]\nBase=demo\nRoot=" + root.string() + "\n[Display]\nWidth=240\nHeight=320\n[Window]\nScale=1\n");
    ASSERT_TRUE(FindWindow(seconds(10))) << ReadFileText((m_dir / "kelvane.err").string());
    ProcessOutput search = X({"xdotool", "search", "--onlyvisible", "--name", "^Kelvane$"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    const std::string window = search.out.substr(0, search.out.find('\n'));
    // 600x700 holds the 240x320 screen at 700/320, 525 wide, with 37 columns either side.
    ProcessOutput size = X({"xdotool", "windowmove", "--sync", window, "0", "0", "windowsize", "--sync", window, "600", "700"});
    ASSERT_EQ(size.exitCode, 0) << size.err;
    const double scale = 700.0 / 320.0;
    const Placement place{37, 0, scale};
    const FrameLayout frame = ComputeFrameLayout({0, 0, 240, 320}, false);
    ClickDetailViewAndSeeTheSwitch(place, frame);
    Screenshot shot;
    ASSERT_TRUE(Shoot(shot));
    auto blackShare = [&](const ScreenRect& d) {
        int black = 0;
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                black += shot.At(x, y) == 0;
        return static_cast<double>(black) / (d.Width() * d.Height());
    };
    for (const ScreenRect& edge : {ScreenRect{0, 0, 3, 700}, ScreenRect{597, 0, 600, 700}, ScreenRect{0, 0, 600, 3},
                                   ScreenRect{0, 697, 600, 700}, ScreenRect{0, 0, 37, 700}, ScreenRect{563, 0, 600, 700}})
        EXPECT_LT(blackShare(edge), 0.01) << "black at x " << edge.left << ", y " << edge.top;
    EXPECT_EQ(shot.At(10, 350), 0x636363u) << "the bars are the dashboard's background";
    EndWithEscape();
}

// The window manager gets the program's icon: resource 128 as _NET_WM_ICON (read with xprop),
// width and height first, then each pixel as opaque ARGB.
TEST_F(KelvaneDashboardTest, TheWindowCarriesTheProgramIcon)
{
    Start("[Device]\nBase=demo\nRoot=" + (m_dir / "device").string() + "\n[Window]\nScale=1\n");
    ASSERT_TRUE(FindWindow(seconds(10))) << ReadFileText((m_dir / "kelvane.err").string());
    ProcessOutput search = X({"xdotool", "search", "--onlyvisible", "--name", "^Kelvane$"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    std::string window = search.out.substr(0, search.out.find('\n'));
    ProcessOutput property = X({"xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"});
    ASSERT_EQ(property.exitCode, 0) << property.err;

    std::vector<unsigned long> values;
    std::size_t at = property.out.find('=');
    ASSERT_NE(at, std::string::npos) << property.out;
    for (const char* p = property.out.c_str() + at + 1; *p;) {
        char* end = nullptr;
        unsigned long value = std::strtoul(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        values.push_back(value);
        p = end;
    }
    const ArtworkView icon = FindArtworkPixels(APPLICATION_ICON_ID);
    ASSERT_FALSE(icon.empty());
    ASSERT_EQ(values.size(), 2 + static_cast<std::size_t>(icon.width) * icon.height) << property.out.substr(0, 200);
    EXPECT_EQ(values[0], static_cast<unsigned long>(icon.width));
    EXPECT_EQ(values[1], static_cast<unsigned long>(icon.height));
    for (std::size_t i = 0; i + 2 < values.size(); ++i) {
        const std::uint8_t* rgb = icon.rgb + 3 * i;
        unsigned long expected = 0xFF000000ul | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
        ASSERT_EQ(values[i + 2], expected) << "pixel " << i % icon.width << "," << i / icon.width;
    }
    EndWithEscape();
}

// A 7-inch 800x480 panel mounted on its side shows a 480x800 portrait screen
// turned a quarter: the picture fills the panel, and a click lands on the button
// drawn under it.
class KelvaneRotatedKioskTest : public KelvaneDashboardTest {
protected:
    KelvaneRotatedKioskTest()
    {
        DISPLAY_W = 800;
        DISPLAY_H = 480;
    }
    // Where a rectangle of the 480x800 screen lands on the panel, turned 90 degrees clockwise.
    ScreenRect Shown(const ScreenRect& r) const { return {DISPLAY_W - r.bottom, r.left, DISPLAY_W - r.top, r.right}; }
    void ExpectTheTurnedScreenToFillThePanel(const std::string& displayLines);
};

// The profile either gives the portrait size or, as the README's kiosk example, none:
// the screen then takes the panel's size turned back, so it is the same 480x800.
void KelvaneRotatedKioskTest::ExpectTheTurnedScreenToFillThePanel(const std::string& displayLines)
{
    fs::path root = m_dir / "device";
    Start("[Device]\nBase=demo\nRoot=" + root.string() + "\n" + displayLines +
          "[Window]\nFullScreen=true\nRotate=90\n");
    auto corner = FindWindow(seconds(10));
    ASSERT_TRUE(corner) << ReadFileText((m_dir / "kelvane.err").string());
    const FrameLayout frame = ComputeFrameLayout({0, 0, 480, 800}, true);

    // The button bar, along the screen's bottom, runs down the panel's left side.
    const int barMiddle = frame.whole.bottom - frame.barHeight / 2;
    const ScreenRect barStart = Shown({0, barMiddle - 1, 4, barMiddle + 1});
    const ScreenRect barEnd = Shown({frame.whole.right - 4, barMiddle - 1, frame.whole.right, barMiddle + 1});
    Screenshot before;
    bool framed = false;
    const auto waiting = steady_clock::now();
    do {
        ASSERT_TRUE(Shoot(before));
        framed = before.At(barStart.left, barStart.top) == BAR && before.At(barEnd.left, barEnd.top) == BAR;
    } while (!framed && steady_clock::now() - waiting < seconds(10));
    ASSERT_TRUE(framed) << "no turned dashboard frame within ten seconds of its window";

    // No black bars: the panel's outer columns and rows show the picture.
    auto blackShare = [&](const ScreenRect& d) {
        int black = 0;
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                black += before.At(x, y) == 0;
        return static_cast<double>(black) / (d.Width() * d.Height());
    };
    for (const ScreenRect& edge : {ScreenRect{0, 0, 3, DISPLAY_H}, ScreenRect{DISPLAY_W - 3, 0, DISPLAY_W, DISPLAY_H},
                                   ScreenRect{0, 0, DISPLAY_W, 3}, ScreenRect{0, DISPLAY_H - 3, DISPLAY_W, DISPLAY_H}})
        EXPECT_LT(blackShare(edge), 0.05) << "a black bar at x " << edge.left << ", y " << edge.top;

    // A real click where Detail View is drawn switches the screen.
    const ScreenRect detail = Shown(frame.detailButton);
    ProcessOutput click = X({"xdotool", "mousemove", std::to_string((detail.left + detail.right) / 2),
                         std::to_string((detail.top + detail.bottom) / 2), "click", "1"});
    ASSERT_EQ(click.exitCode, 0) << click.err;
    Screenshot after;
    bool switched = false;
    auto clicked = steady_clock::now();
    do {
        ASSERT_TRUE(Shoot(after));
        switched = Differing(before, after, Shown(frame.detailButton)) > 0.1 &&
                   Differing(before, after, Shown(frame.viewButton)) > 0.1 &&
                   Differing(before, after, Shown(frame.page)) > 0.3;
    } while (!switched && steady_clock::now() - clicked < seconds(3));
    EXPECT_TRUE(switched) << "the click on Detail View did not switch the screen";
    EXPECT_LT(Differing(before, after, Shown(frame.exitButton)), 0.01) << "Exit looks the same on both";
    EndWithEscape();
}

TEST_F(KelvaneRotatedKioskTest, TheTurnedScreenOfTheSizeGivenFillsThePanelAndClicksLandWhereDrawn)
{
    ExpectTheTurnedScreenToFillThePanel("[Display]\nWidth=480\nHeight=800\n");
}

TEST_F(KelvaneRotatedKioskTest, WithNoSizeGivenTheScreenTakesThePanelsSizeAndFillsIt)
{
    ExpectTheTurnedScreenToFillThePanel("");
    EXPECT_EQ(ReadFileText((m_dir / "kelvane.err").string()).find("wider than tall"), std::string::npos);
}

// Not turned, the landscape panel has no layout of its own: the profile's portrait
// screen is shown between bars, and the start says once how to fill the panel.
TEST_F(KelvaneRotatedKioskTest, ALandscapePanelNotTurnedLetterboxesTheScreenAndSaysHowToFillIt)
{
    const fs::path err = m_dir / "kelvane.err";
    Start("[Device]\nBase=demo\nRoot=" + (m_dir / "device").string() + "\n[Window]\nFullScreen=true\n");
    ASSERT_TRUE(FindWindow(seconds(10))) << ReadFileText(err.string());
    // 480x640 on 800x480 is 360x480 between two 220-pixel bars.
    const Placement place{220, 0, 480.0 / 640.0};
    const FrameLayout frame = ComputeFrameLayout({0, 0, 480, 640}, true);
    Screenshot shot;
    bool framed = false;
    const auto waiting = steady_clock::now();
    do {
        ASSERT_TRUE(Shoot(shot));
        auto [x, y] = place.Centre(frame.exitButton);
        framed = PictureShare(shot, place.Show(frame.exitButton)) > 0.3 && shot.At(x, y) != 0x636363u;
    } while (!framed && steady_clock::now() - waiting < seconds(10));
    ASSERT_TRUE(framed) << "no dashboard frame within ten seconds of its window";
    EXPECT_EQ(shot.At(100, 240), 0u) << "the bars are black";
    EXPECT_EQ(shot.At(DISPLAY_W - 100, 240), 0u);
    EndWithEscape();
    const std::string said = ReadFileText(err.string());
    const std::string hint = "the display is 800x480, wider than tall, and the screens are portrait: the 480x640 "
                             "screen is shown between bars; [Window] Rotate=90 turns it to fill the display";
    const std::size_t at = said.find(hint);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(hint, at + 1), std::string::npos) << "once: " << said;
}

// A replayed capture is read through the serial path, as the demo's chip is:
// its sentences reach the sentence log, and -u i changes nothing stored.
TEST_F(KelvaneDashboardTest, ReplayPlaysACaptureThroughTheSerialPath)
{
    SKIP_WITHOUT_CAPTURES();
    const fs::path capture = CapturePath("bu353s4.log");
    ASSERT_TRUE(fs::exists(capture)) << capture;
    fs::path root = m_dir / "device";
    std::string profile = Write("device.ini", "[Device]\nRoot=" + root.string() + "\n[Window]\nScale=1\n");
    m_started = steady_clock::now();
    ASSERT_TRUE(m_kelvane.Start({KELVANE, "--device", profile, "-u", "i", "--replay", capture.string(), "--loop"},
                                m_dir / "kelvane.out", m_dir / "kelvane.err", DisplayEnvironment()));
    ASSERT_TRUE(FindWindow(seconds(10))) << ReadFileText((m_dir / "kelvane.err").string());
    EndWithEscape();

    const std::string log = ReadFileText((root / "Program Files" / "Wayfen" / "GPSdata.txt").string());
    EXPECT_NE(log.find("$GPGGA,030719.000,3747.0873,S,17518.8938,E"), std::string::npos) << log.substr(0, 400);
    EXPECT_EQ(log.find("# "), std::string::npos) << "the capture's comment lines are not played";
    const std::string err = ReadFileText((m_dir / "kelvane.err").string());
    EXPECT_NE(err.find("the serial handset model"), std::string::npos) << err;
    EXPECT_EQ(ReadFileText((m_dir / "config" / "kelvane" / "registry.ini").string()).find("Metric"),
              std::string::npos)
        << "-u is for the run only";
}

// A recording whose first MiB is junk plays what follows: its sentences reach the
// reader (a fix, and the sentence log) instead of the start being refused.
TEST_F(KelvaneTest, ReplayPlaysTheSentencesAfterAMiBOfJunk)
{
    std::string bytes;
    while (bytes.size() <= 1024 * 1024)
        bytes += "not a sentence " + std::to_string(bytes.size()) + "\n";
    for (int second = 0; second < 3; ++second) {
        const std::string time = "10000" + std::to_string(second);
        bytes += "$GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
                 "$GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    }
    const std::string file = Write("junk-first.nmea", bytes);
    const fs::path root = m_dir / "device";
    const std::string profile = Write("device.ini", "[Device]\nRoot=" + root.string() + "\n");
    auto env = QuietEnvironment();
    env["SDL_VIDEODRIVER"] = "offscreen";
    const fs::path err = m_dir / "kelvane.err";
    ChildProcess kelvane;
    ASSERT_TRUE(kelvane.Start({KELVANE, "--device", profile, "--replay", file}, m_dir / "kelvane.out", err, env));
    const auto deadline = steady_clock::now() + seconds(30);
    auto said = [&](const std::string& text) { return ReadFileText(err).find(text) != std::string::npos; };
    while (!(said("the receiver has a fix") && said("replay of " + file + " ended")) && kelvane.Running() &&
           steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(50));
    ASSERT_TRUE(kelvane.Running()) << ReadFileText(err);
    EXPECT_TRUE(kelvane.End()) << "ends in order on SIGTERM";
    const std::string told = ReadFileText(err);
    EXPECT_NE(told.find("the receiver has a fix"), std::string::npos) << told;
    EXPECT_EQ(told.find("NMEA 0183"), std::string::npos) << "no note: " << told;
    const std::string log = ReadFileText((root / "Program Files" / "Wayfen" / "GPSdata.txt").string());
    EXPECT_NE(log.find("\n$GPGGA,100001,4807.038,N"), std::string::npos) << log.substr(0, 400);
}

// The note on a recording the serial path cannot read says how much of it was
// checked: all of a short one, the first MiB of a long one.
TEST_F(KelvaneTest, ReplayNoteSaysWhatItChecked)
{
    std::string longOtherTalker;
    while (longOtherTalker.size() <= 2 * 1024 * 1024)
        longOtherTalker += "$GNRMC,100000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74\r\n";
    struct Case {
        std::string file;
        const char* note;
    };
    const Case cases[] = {
        {Write("short.nmea", "$GNGGA,100000,4807.038,N*59\r\n"),
         ": nothing in it is shown: its sentences come from another talker ($GNGGA)"},
        {Write("long.nmea", longOtherTalker),
         ": nothing in its first MiB is shown: its sentences come from another talker ($GNRMC)"},
    };
    auto env = QuietEnvironment();
    env["SDL_VIDEODRIVER"] = "x11"; // no display: it ends after the notes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProcessOutput run = RunProcess({KELVANE, "--replay", c.file}, seconds(20), env);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("kelvane: " + c.file + c.note), std::string::npos) << run.err;
    }
}

// A capture of another talker plays, with a note that such receivers are read through gpsd.
TEST_F(KelvaneTest, ReplayOfAnotherTalkerSaysToUseGpsd)
{
    SKIP_WITHOUT_CAPTURES();
    const fs::path capture = CapturePath("neo-m8n.log");
    ASSERT_TRUE(fs::exists(capture)) << capture;
    auto env = QuietEnvironment();
    env["SDL_VIDEODRIVER"] = "x11"; // no display: it ends after the notes
    ProcessOutput run = RunProcess({KELVANE, "--replay", capture.string()}, seconds(20), env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("$GNRMC"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("read through gpsd"), std::string::npos) << run.err;
    ProcessOutput quiet = RunProcess({KELVANE, "--quiet", "--replay", capture.string()}, seconds(20), env);
    EXPECT_EQ(quiet.err.find("read through gpsd"), std::string::npos) << quiet.err;
}

} // namespace
