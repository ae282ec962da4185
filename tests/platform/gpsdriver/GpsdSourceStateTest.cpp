// What the driver and the driver-mode receiver say of their source: gpsd not
// there, never answering, sending what no client can read, a name that does not
// resolve, a gpsd without receivers, a receiver that falls silent (the simulated
// chip stopped), one without a fix, and a multi-constellation sky against gpsd's
// own SKY report.
#include "core/TextFields.h"
#include "gps/CGpsReceiver.h"
#include "platform/gpsdriver/GpsdBackend.h"
#include "platform/gpsdriver/GpsdSession.h"
#include "tests/support/GpsdProcess.h"
#include "tests/platform/gpsdriver/NmeaEpochFeeder.h"
#include "tests/platform/gpsdriver/StderrCapture.h"
#include "tests/support/Captures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/SatelliteInfoPrint.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestPseudoTerminal.h"
#include "tests/support/Eventually.h"
#include "ui/PlateText.h"
#include "ui/ReadingsFromReceiver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

GpsSourceState StateOf(IGpsDriverBackend& backend, GpsDeviceHandle handle)
{
    GpsSourceState state;
    EXPECT_EQ(backend.GetSourceState(handle, &state), GPS_ERROR_SUCCESS);
    return state;
}

// A line libgps cannot hold: no line end for far longer than its buffer.
const std::string OVER_LONG(100000, 'x');

TEST(GpsdSessionNoticeTest, AnAddressThatNeverServesIsWaitedForWithOneLine)
{
    struct SilentCase {
        const char* name;
        // Starts the server and gives its port; 0 when it could not.
        std::function<std::uint16_t()> start;
        // Whether the test can see the session try again (it accepts each attempt);
        // a connect to the full queue never ends, so nothing is said of it at all.
        bool counted;
    };
    std::unique_ptr<UnansweredAddress> unanswered;
    std::unique_ptr<StandInGpsd> server;
    const auto standIn = [&](StandInGpsd::Script script) {
        server = std::make_unique<StandInGpsd>(std::move(script));
        return server->Ok() ? server->Port() : std::uint16_t{0};
    };
    const SilentCase cases[] = {
        {"a listener whose accept queue is full",
         [&] {
             unanswered = std::make_unique<UnansweredAddress>();
             return unanswered->Ok() ? unanswered->Port() : std::uint16_t{0};
         },
         false},
        {"over-long lines only",
         [&] {
             return standIn([](int client, const std::atomic<bool>& ending) {
                 if (loopback::SendAll(client, OVER_LONG))
                     StandInGpsd::Pause(ending, 300ms);
             });
         },
         true},
        {"a greeting, then an over-long line",
         [&] {
             return standIn([](int client, const std::atomic<bool>& ending) {
                 if (loopback::SendAll(client, GPSD_VERSION + OVER_LONG))
                     StandInGpsd::Pause(ending, 300ms);
             });
         },
         true},
        {"a greeting, then the connection closes",
         [&] {
             return standIn([](int client, const std::atomic<bool>&) { loopback::SendAll(client, GPSD_VERSION); });
         },
         true},
    };
    TemporaryDirectory directory("kelvane-gpsd-notices");
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t port = c.start();
        ASSERT_NE(port, 0);
        const std::string where = "127.0.0.1:" + std::to_string(port);
        StderrCapture captured(directory.Path() / "stderr.txt");
        {
            GpsdDriverBackend backend(GpsdAddress{"127.0.0.1", std::to_string(port)});
            GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
            ASSERT_NE(handle, nullptr);
            if (c.counted)
                EXPECT_TRUE(Eventually([&] { return server->Accepted() >= 4; })) << "the session gave up retrying";
            else
                std::this_thread::sleep_for(GpsdSession::RECONNECT_DELAY * 6);
            const GpsSourceState state = StateOf(backend, handle);
            EXPECT_FALSE(state.reachable);
            EXPECT_EQ(state.where, where);
            EXPECT_FALSE(backend.IsConnected(handle));
            EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
        }
        EXPECT_EQ(captured.Count("kelvane: waiting for gpsd at " + where), c.counted ? 1 : 0);
        EXPECT_EQ(captured.Count("kelvane: connected to gpsd at " + where), 0);
        EXPECT_EQ(captured.Count("kelvane: connection to gpsd at " + where + " lost, retrying"), 0);
        server.reset();
        unanswered.reset();
    }
}

TEST(GpsdResolverTest, TheSessionConnectsToWhatTheLookupGivesInTurn)
{
    StandInGpsd gpsd([](int client, const std::atomic<bool>& ending) {
        if (loopback::SendAll(client, GPSD_VERSION + GPSD_NO_DEVICES + GPSD_WATCH))
            StandInGpsd::Pause(ending, 30s);
    });
    ASSERT_TRUE(gpsd.Ok());
    const std::string port = std::to_string(gpsd.Port());
    std::atomic<int> lookups{0};
    std::string askedFor;
    // Nothing listens on 127.0.0.2: the first address is refused, the second answers.
    GpsdDriverBackend backend(GpsdAddress{"gpsd.example", port}, [&](const std::string& host, const std::string&,
                                                                      std::string*) {
        if (lookups++ == 0)
            askedFor = host;
        return std::vector<std::string>{"127.0.0.2", "127.0.0.1"};
    });
    GpsDeviceHandle handle = backend.OpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(Eventually([&] { return backend.IsConnected(handle); }));
    const GpsSourceState state = StateOf(backend, handle);
    EXPECT_EQ(state.where, "gpsd.example:" + port);
    EXPECT_EQ(state.receivers, 0);
    EXPECT_EQ(askedFor, "gpsd.example");
    EXPECT_EQ(backend.CloseDevice(handle), GPS_ERROR_SUCCESS);
}

TEST(GpsdResolverTest, ANameThatDoesNotResolveIsNoSource)
{
    TestDevice device;
    device.profile.gpsdHost = "gpsd.example";
    device.profile.gpsdPort = 2947;
    device.Apply();
    StderrCapture captured(device.Root() / "stderr.txt");
    std::atomic<int> lookups{0};
    auto backend = std::make_shared<GpsdDriverBackend>(std::nullopt, [&](const std::string&, const std::string&,
                                                                          std::string* error) {
        ++lookups;
        *error = "Name or service not known";
        return std::vector<std::string>{};
    });
    ScopedGpsDriverBackend installed(backend);
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    ASSERT_TRUE(Eventually([&] { return lookups.load() >= 2; })) << "the lookup is tried again";
    EXPECT_EQ(receiver.Refresh(), S_OK);
    const ReceiverStatus status = receiver.GetSourceStatus();
    EXPECT_EQ(status.state, SourceState::NoSource);
    EXPECT_EQ(status.status, L"No gpsd at gpsd.example:2947");
    EXPECT_EQ(receiver.m_nInView, 0);
    EXPECT_EQ(receiver.GetFixQuality(), 0);
    EXPECT_EQ(receiver.Close(), S_OK);
    EXPECT_EQ(captured.Count("kelvane: waiting for gpsd at gpsd.example:2947: cannot resolve gpsd.example: "
                             "Name or service not known"),
              1);
}

// The simulated chip as a process of its own, replaying a capture into a
// pseudo-terminal at PATH, so a test can stop it (SIGSTOP) as a receiver falls silent.
class ChipProcess {
public:
    bool Start(const std::string& capture, const std::filesystem::path& link)
    {
        m_link = link;
        if (!m_chip.Start({KELVANE_SIMCHIP_EXE, "--replay", capture, "--loop", "--quiet", "--link", link.string()}))
            return false;
        return Eventually([&] { return std::filesystem::exists(m_link); }, 10s);
    }
    void Signal(int signal) { kill(m_chip.Pid(), signal); }
    std::string Path() const { return m_link.string(); }

private:
    ChildProcess m_chip;
    std::filesystem::path m_link;
};

// The receiver against one source, refreshed until a condition holds.
class DriverStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        device.profile.gpsdHost = "127.0.0.1";
        device.profile.gpsdPort = port;
        device.Apply();
        ASSERT_EQ(receiver.Open(), S_OK);
    }
    void TearDown() override { receiver.Close(); }

    bool Reaches(SourceState state, std::chrono::seconds limit = 20s)
    {
        return Eventually(
            [&] {
                receiver.Refresh();
                return receiver.GetSourceStatus().state == state;
            },
            limit);
    }
    std::wstring Status() { return receiver.GetSourceStatus().status; }

    TestDevice device;
    std::uint16_t port = 0;
    CGpsReceiver receiver;
};

// Whether `text` is `pattern`, where {n} stands for one or more digits and {s} for
// an optional "s" (std::regex is avoided: GCC 12 warns inside it under the sanitizers).
bool MatchesPattern(std::wstring_view text, std::wstring_view pattern)
{
    if (pattern.empty())
        return text.empty();
    if (pattern.substr(0, 3) == L"{n}") {
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9')
            ++digits;
        for (std::size_t used = digits; used >= 1; --used)
            if (MatchesPattern(text.substr(used), pattern.substr(3)))
                return true;
        return false;
    }
    if (pattern.substr(0, 3) == L"{s}")
        return (!text.empty() && text[0] == L's' && MatchesPattern(text.substr(1), pattern.substr(3)))
            || MatchesPattern(text, pattern.substr(3));
    return !text.empty() && text[0] == pattern[0] && MatchesPattern(text.substr(1), pattern.substr(1));
}

SourceFacts FactsSeeing(int seen)
{
    SourceFacts facts = FactsInState(SourceState::NoFix);
    facts.satellitesSeen = seen;
    return facts;
}

// The pieces a scene starts and stops: a receiver (a pseudo-terminal fed with a fix,
// or the simulated chip as a process replaying a capture) and the gpsd reading it.
struct DriverScene {
    DriverScene(std::filesystem::path directory, std::uint16_t gpsdPort) : root(std::move(directory)), port(gpsdPort) {}

    std::filesystem::path root;
    std::uint16_t port;
    std::unique_ptr<TestPseudoTerminal> pty;
    std::unique_ptr<NmeaEpochFeeder> feeder;
    std::vector<std::unique_ptr<ChipProcess>> chips;
    std::unique_ptr<GpsdProcess> gpsd;

    void StartGpsd(std::vector<std::string> devices)
    {
        gpsd.reset(); // a gpsd of an earlier step ends first: the port is reused
        gpsd = std::make_unique<GpsdProcess>(root, port, std::move(devices));
        ASSERT_TRUE(gpsd->Start());
    }
    // gpsd reading a pseudo-terminal the test feeds with a fix, once a second.
    void GpsdWithAFix()
    {
        pty = std::make_unique<TestPseudoTerminal>(TestPseudoTerminal::SlaveMode::Raw);
        feeder = std::make_unique<NmeaEpochFeeder>(*pty);
        StartGpsd({pty->SlavePath()});
    }
    // gpsd reading the simulated chip, replaying a capture over and over.
    void GpsdReplaying(const std::string& capture)
    {
        auto chip = std::make_unique<ChipProcess>();
        ASSERT_TRUE(chip->Start(CapturePath(capture), root / ("chip" + std::to_string(chips.size()))));
        const std::string path = chip->Path();
        chips.push_back(std::move(chip));
        StartGpsd({path});
    }
};

// Each scene takes the receiver through one way of having no reading and back to a
// fix; every step checks the state, the status line, the lamp, the plates and the sky.
TEST_F(DriverStateTest, EachStateIsSaidAndTheFixReturns)
{
    SKIP_WITHOUT_CAPTURES();
    // Empty; some satellites; what is seen, whatever its count (a receiver without a fix).
    enum class Sky { Empty, Shown, Seen };
    struct Step {
        const char* what;
        std::function<void(DriverScene&)> act;
        SourceState state;
        std::wstring status; // a pattern: {n} a whole number, {s} an optional "s"
        Sky sky;
    };
    const std::wstring where = L"127.0.0.1:" + std::to_wstring(port);
    const Step backToAFix{"gpsd with a receiver that has a fix", [](DriverScene& s) { s.GpsdWithAFix(); },
                          SourceState::Fix, L"", Sky::Shown};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"gpsd not listening",
         {{"nothing on the port", [](DriverScene&) {}, SourceState::NoSource, L"No gpsd at " + where, Sky::Empty},
          backToAFix}},
        {"gpsd without a receiver",
         {{"gpsd with no device", [](DriverScene& s) { s.StartGpsd({}); }, SourceState::NoData,
           L"gpsd has no receiver", Sky::Empty},
          backToAFix}},
        {"the receiver stopped (SIGSTOP) and continued",
         {{"the chip replaying a fix", [](DriverScene& s) { s.GpsdReplaying("navika-100-fix.log"); },
           SourceState::Fix, L"", Sky::Shown},
          {"the chip stopped", [](DriverScene& s) { s.chips.back()->Signal(SIGSTOP); }, SourceState::NoData,
           L"No data from the receiver for {n} s", Sky::Empty},
          {"the chip continued", [](DriverScene& s) { s.chips.back()->Signal(SIGCONT); }, SourceState::Fix, L"",
           Sky::Shown}}},
        {"a capture without a fix",
         {{"the chip replaying ublox-lea-5q", [](DriverScene& s) { s.GpsdReplaying("ublox-lea-5q.log"); },
           SourceState::NoFix, L"No fix: {n} satellite{s} seen", Sky::Seen},
          backToAFix}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverScene scene(device.Root(), port);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act(scene);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(Reaches(step.state)) << SourceStateName(receiver.GetSourceStatus().state);
            const ReceiverStatus status = receiver.GetSourceStatus();
            EXPECT_TRUE(MatchesPattern(status.status, step.status)) << WideToBytes(status.status);
            EXPECT_EQ(receiver.GetFixQuality() > 0, step.state == SourceState::Fix);
            const std::vector<SatelliteInfo> sky = receiver.SatelliteTable();
            if (step.sky == Sky::Seen) {
                const int seen = receiver.GetSatellitesInView();
                EXPECT_EQ(static_cast<int>(sky.size()), seen) << "the sky stays: it is what is seen";
                EXPECT_EQ(status.status, SourceStatusLine(FactsSeeing(seen)));
            } else {
                EXPECT_EQ(sky.empty(), step.sky == Sky::Empty) << ::testing::PrintToString(sky);
            }
            if (step.state == SourceState::NoData && !scene.chips.empty()) {
                EXPECT_GE(status.fixAgeSeconds, 3.0);
            }
            // What the plates show: a reading only with a fix, dashes otherwise.
            const DashboardReadings readings = ReadingsFromReceiver(receiver);
            const bool dashes = LatitudeText(readings).find(L"--") == 0;
            EXPECT_EQ(dashes, step.state != SourceState::Fix) << WideToBytes(LatitudeText(readings));
            EXPECT_EQ(SpeedText(readings, DisplayUnits::Metric).find(L"-- "), step.state == SourceState::Fix
                                                                                   ? std::wstring::npos
                                                                                   : 0u);
        }
        receiver.Close();
        ASSERT_EQ(receiver.Open(), S_OK);
    }
}

// One satellite of gpsd's own SKY report, as gpsd wrote it.
struct SkyEntry {
    int prn = 0, gnssid = 0, svid = 0;
    bool used = false;
    auto operator<=>(const SkyEntry&) const = default;
};

// The text after "name": in one JSON object's text, up to the next comma or brace.
std::string FieldText(const std::string& object, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const std::size_t at = object.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size();
    return object.substr(from, object.find_first_of(",}", from) - from);
}

// The satellites of a SKY report's text: each object that starts with "PRN".
std::set<SkyEntry> SkyEntries(const std::string& json)
{
    std::set<SkyEntry> entries;
    for (std::size_t at = json.find("{\"PRN\":"); at != std::string::npos; at = json.find("{\"PRN\":", at + 1)) {
        const std::string object = json.substr(at, json.find('}', at) - at + 1);
        const auto number = [&](const char* name) { return std::atoi(FieldText(object, name).c_str()); };
        entries.insert({number("PRN"), number("gnssid"), number("svid"), FieldText(object, "used") == "true"});
    }
    return entries;
}

// gpsd's raw reports, as gpspipe -w prints them: a watch on a plain socket.
class RawWatch {
public:
    explicit RawWatch(std::uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_ok = m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && loopback::SendAll(m_fd, "?WATCH={\"enable\":true,\"json\":true}\n");
    }
    ~RawWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // The next SKY report's text; empty when none comes within the limit.
    std::string NextSky(std::chrono::seconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_ok && std::chrono::steady_clock::now() < deadline) {
            for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (line.rfind("{\"class\":\"SKY\"", 0) == 0)
                    return line;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
        return {};
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    std::string m_buffer;
};

TEST_F(DriverStateTest, AMultiConstellationSkyIsShownWhole)
{
    SKIP_WITHOUT_CAPTURES();
    ChipProcess chip;
    ASSERT_TRUE(chip.Start(CapturePath("neo-m8n.log"), device.Root() / "chip"));
    GpsdProcess gpsd(device.Root(), port, chip.Path());
    ASSERT_TRUE(gpsd.Start());
    ASSERT_TRUE(Reaches(SourceState::Fix));
    RawWatch watch(port);

    // gpsd's sky changes from epoch to epoch: the receiver's rows must be those of
    // one of the SKY reports gpsd sent around its refresh.
    const auto gnssid = [](GnssSystem system) {
        switch (system) {
        case GnssSystem::GPS: return 0;
        case GnssSystem::SBAS: return 1;
        case GnssSystem::Galileo: return 2;
        case GnssSystem::BeiDou: return 3;
        case GnssSystem::QZSS: return 5;
        case GnssSystem::GLONASS: return 6;
        case GnssSystem::NavIC: return 7;
        }
        return -1;
    };
    bool matched = false;
    for (int attempt = 0; attempt < 10 && !matched; ++attempt) {
        const std::set<SkyEntry> before = SkyEntries(watch.NextSky());
        receiver.Refresh();
        const std::vector<SatelliteInfo> rows = receiver.SatelliteTable();
        const std::set<SkyEntry> after = SkyEntries(watch.NextSky());
        std::set<SkyEntry> shown;
        for (const SatelliteInfo& s : rows)
            shown.insert({s.prn, gnssid(s.gnss), s.svid, s.used != 0});
        if (shown != before && shown != after)
            continue;
        matched = true;
        const auto usedCount = std::count_if(shown.begin(), shown.end(), [](const SkyEntry& e) { return e.used; });
        EXPECT_EQ(rows.size(), shown.size()) << "each satellite once";
        EXPECT_EQ(receiver.GetSatellitesInView(), static_cast<int>(shown.size()));
        EXPECT_EQ(receiver.GetSatellitesUsed(), usedCount);
        EXPECT_GT(shown.size(), 12u) << "more than the record's 12";
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const SatelliteInfo& s) {
            return s.gnss == GnssSystem::GLONASS && s.svid > 0 && s.svid < 64 && s.prn > 64;
        }));
        // Used satellites first.
        EXPECT_TRUE(std::is_partitioned(rows.begin(), rows.end(), [](const SatelliteInfo& s) { return s.used != 0; }));
    }
    EXPECT_TRUE(matched) << "no refresh showed the sky of a SKY report gpsd sent";
}

} // namespace
