// kelvane --serve end to end: the program headless on the demo device, read over loopback.
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// KELVANE_BINARY_DIR has to be a string literal, since it is joined to the path by literal
// concatenation. Every run in these tests starts this one binary.
const std::string KELVANE = KELVANE_BINARY_DIR "/app/kelvane";

// Finds the first `"name":` at any depth and lets atoll read up to the first character that is not
// a digit, so {"tick":7,"x":1} gives 7 for "tick". A space before the colon would hide the key. A
// missing key gives -1, a text value 0.
long long NumberField(const std::string& json, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + key.size());
}

// The port of the first "http(s)://HOST:PORT/" in kelvane's stderr, or 0.
std::uint16_t ServedPort(const std::string& text)
{
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t at = text.find(scheme);
        if (at == std::string::npos)
            continue;
        const std::size_t slash = text.find('/', at + std::strlen(scheme));
        const std::size_t colon = text.rfind(':', slash);
        if (slash == std::string::npos || colon == std::string::npos || colon < at + std::strlen(scheme))
            continue;
        return static_cast<std::uint16_t>(std::atoi(text.substr(colon + 1, slash - colon - 1).c_str()));
    }
    return 0;
}

class RemoteProgramTest : public ::testing::Test {
protected:
    // Blanks the display variables and points the home, config and data directories into the
    // temporary directory. That keeps a run off the user's own settings, and it is why the token
    // test looks under m_dir / "config".
    EnvironmentChanges Environment() const
    {
        return {{"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"SDL_VIDEODRIVER", ""},
                {"GPSD_UNITS", ""},
                {"HOME", m_dir.string()},
                {"XDG_CONFIG_HOME", (m_dir / "config").string()},
                {"XDG_DATA_HOME", (m_dir / "data").string()}};
    }

    // Starts kelvane with `args`; the port it says it serves on (0: it said none in time).
    std::uint16_t Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {KELVANE};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!m_kelvane.Start(argv, {}, m_stderr, Environment()))
            return 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // Watching the process as well as the clock ends the wait early when kelvane exits at
        // startup, instead of after the full minute.
        while (std::chrono::steady_clock::now() < deadline && m_kelvane.Running()) {
            // The whole file is read again on each pass. Port 0 counts as false, so an address not
            // yet printed just means another round.
            if (const std::uint16_t port = ServedPort(ReadFileText(m_stderr)))
                return port;
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    // Asks until the answer is 200 and gives its body, or an empty string after a minute. Any
    // other status is retried too, so a refused token costs the whole wait; tests that expect a
    // refusal call HttpGet directly.
    std::string WaitForReadings(std::uint16_t port, const std::string& target = "/readings")
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            HttpTestReply reply = HttpGet(port, target);
            if (reply.status == 200)
                return reply.body;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // The order of these members matters: m_dir is built from m_temporary and m_stderr from m_dir.
    // m_kelvane comes last so that it is destroyed before the directory it writes to.
    TemporaryDirectory m_temporary{"kelvane-remote"};
    const fs::path m_dir = m_temporary.Path();
    const fs::path m_stderr = m_dir / "stderr.txt";
    ChildProcess m_kelvane;
};

TEST_F(RemoteProgramTest, HeadlessServesTheDemoDeviceAndEndsInOrder)
{
    // Port 0 lets the system pick a free port, so the real one is known only from what kelvane
    // prints.
    const std::uint16_t port = Start({"--device", "demo", "--headless", "--serve", "127.0.0.1:0"});
    ASSERT_NE(port, 0) << ReadFileText(m_stderr);
    const std::string json = WaitForReadings(port);
    EXPECT_NE(json.find("\"screen\":{\"width\":480,\"height\":640}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"satellites\":["), std::string::npos);

    // Once a second, each event the next tick.
    EventStreamReader events;
    ASSERT_TRUE(events.Open(port, "/events"));
    // The stream may begin at any tick, so the first event only sets the base: after 12 the next
    // two must be 13 and 14.
    long long previous = -1;
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::string> event = events.Next(30s);
        ASSERT_TRUE(event);
        const long long tick = NumberField(*event, "tick");
        if (previous >= 0) {
            EXPECT_EQ(tick, previous + 1);
        }
        previous = tick;
    }
    // The demo device moves: a later Detail View differs from an earlier one.
    const std::string first = HttpGet(port, "/screen/detail.png").body;
    std::string later;
    // Waiting for an event before each picture spaces the requests by ticks. The loop stops at the
    // first picture that differs, after 20 tries at most.
    for (int i = 0; i < 20 && (later.empty() || later == first); ++i) {
        events.Next(30s);
        later = HttpGet(port, "/screen/detail.png").body;
    }
    // Without this check an empty first reply would make any later picture count as a change.
    EXPECT_FALSE(first.empty());
    EXPECT_NE(later, first);

    ::kill(m_kelvane.Pid(), SIGTERM);
    // Status 0 shows that kelvane handled SIGTERM and finished by itself. The event stream is
    // still open here, so shutdown has to cope with a connected reader.
    EXPECT_EQ(m_kelvane.Wait(60s), 0) << ReadFileText(m_stderr);
    EXPECT_TRUE(WaitClosed(events.Fd(), 30s));
}

TEST_F(RemoteProgramTest, AnyAddressMakesATokenOnceAndAsksForIt)
{
    const std::uint16_t port = Start({"--device", "demo", "--headless", "--serve", "0.0.0.0:0"});
    ASSERT_NE(port, 0) << ReadFileText(m_stderr);
    const fs::path file = m_dir / "config" / "kelvane" / "serve-token";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string token = ReadFileText(file);
    // Drops trailing newlines: "abc\n" is cut at 3. With nothing but newlines npos + 1 wraps to 0
    // and the token becomes empty.
    token.erase(token.find_last_not_of('\n') + 1);
    const std::string err = ReadFileText(m_stderr);
    EXPECT_NE(err.find("?token=" + token), std::string::npos) << err;
    EXPECT_NE(err.find("plain HTTP"), std::string::npos) << err;

    // This call also waits until the server answers, so the single requests after it need no
    // retry.
    EXPECT_FALSE(WaitForReadings(port, "/readings?token=" + token).empty());
    EXPECT_EQ(HttpGet(port, "/readings").status, 401);
    EXPECT_EQ(HttpGet(port, "/readings?token=" + std::string(64, '0')).status, 401);
    // The token is accepted in a header as well as in the query.
    EXPECT_EQ(HttpGet(port, "/", "GET", "Authorization: Bearer " + token + "\r\n").status, 200);
    m_kelvane.End();

    // The next run takes the same token and does not print it again.
    std::filesystem::remove(m_stderr);
    // The old stderr file is gone by now, so Start cannot pick up the first run's port, and the
    // search below sees only this run's output.
    const std::uint16_t again = Start({"--device", "demo", "--headless", "--serve", "0.0.0.0:0"});
    ASSERT_NE(again, 0) << ReadFileText(m_stderr);
    EXPECT_EQ(ReadFileText(m_stderr).find(token), std::string::npos);
    EXPECT_FALSE(WaitForReadings(again, "/readings?token=" + token).empty());
}

TEST_F(RemoteProgramTest, ServeOptionsThatCannotBeMet)
{
    // Mode 0644 lets others read the token file, which is what the "private" case needs.
    const std::string shared = m_temporary.WriteFile("shared-token", std::string(40, 'a')).string();
    ::chmod(shared.c_str(), 0644);
    // Status 2 goes with arguments refused as written, status 1 with well-formed ones that fail on
    // the files they name.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"--headless"}, 2, "--headless goes with --serve"},
        {{"--serve-token", shared}, 2, "--serve-token goes with --serve"},
        {{"--serve", "localhost:8080"}, 2, "names are not looked up"},
        {{"--serve", "8080", "--serve", "8081"}, 2, "--serve given twice"},
        {{"--serve", "0", "--serve-cert", "c.pem"}, 2, "--serve-cert and --serve-key go together"},
        {{"--device", "demo", "--headless", "--serve", "0", "--serve-token", shared}, 1, "private"},
        {{"--device", "demo", "--headless", "--serve", "0", "--serve-cert", (m_dir / "none.pem").string(),
          "--serve-key", (m_dir / "none.key").string()},
         1, "cannot read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {KELVANE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // RunProcess suits these cases because each run is expected to end by itself.
        const ProcessOutput run = RunProcess(argv, 60s, Environment());
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

TEST_F(RemoteProgramTest, APortAlreadyTakenEndsTheStart)
{
    const std::uint16_t port = Start({"--device", "demo", "--headless", "--serve", "127.0.0.1:0"});
    ASSERT_NE(port, 0);
    // The first kelvane is still running and holds the port while the second asks for it by number
    // alone.
    const ProcessOutput run = RunProcess({KELVANE, "--device", "demo", "--headless", "--serve", std::to_string(port)},
                                         60s, Environment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot serve the remote view"), std::string::npos) << run.err;
}

TEST_F(RemoteProgramTest, TheProfileCanSayWhereToListen)
{
    const std::string profile =
        m_temporary.WriteFile("remote.ini", "[Device]\nBase=demo\n[Remote]\nListen=127.0.0.1:0\n").string();
    // No --serve is given: the profile's Listen stands in for it, so --headless is accepted here
    // although it is refused alone.
    const std::uint16_t port = Start({"--device", profile, "--headless"});
    ASSERT_NE(port, 0) << ReadFileText(m_stderr);
    EXPECT_FALSE(WaitForReadings(port).empty());
    m_kelvane.End();

    const std::string bad = m_temporary.WriteFile("bad.ini", "[Remote]\nListen=boat:80\n").string();
    const ProcessOutput refused = RunProcess({KELVANE, "--device", bad, "--headless"}, 60s, Environment());
    // A host name in the profile ends with status 1, where the same mistake in --serve gives 2.
    // The message must name the section and key.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("[Remote] Listen"), std::string::npos) << refused.err;
}

} // namespace
