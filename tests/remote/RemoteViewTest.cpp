// The remote view over loopback, fed ticks by the test as the dialog would feed them.
#include "remote/RemoteView.h"
#include "platform/gdi/PngFile.h"
#include "tests/support/DashboardTestSupport.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/LinkedHttpServer.h"
#include "tests/support/SampleFix.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The size sent with each tick. The readings test spells out 240 and 320 in its expected text, so
// a change here must be made there too.
constexpr int WIDTH = 240;
constexpr int HEIGHT = 320;

// The number after "name": in a JSON text, or -1.
long long NumberField(const std::string& json, const std::string& name)
{
    // The quotes and colon are part of the key, so "tick" does not match inside a longer name. The
    // first match in the text wins, and a value that is not a number reads as 0.
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + key.size());
}

// Runs a real view and server for each test. The usual order is Start, Tick, then WaitForTick
// before anything that depends on the tick is fetched. Members are destroyed in reverse, so the
// view goes before the HTTP library and the drawing environment it works with; keep m_view
// declared after both.
class RemoteViewTest : public ::testing::Test {
protected:
    void Start(RemoteViewOptions options = {})
    {
        // A failed ASSERT here returns from this helper only, and the test body goes on. The port
        // is read back after the start because the view may be given port 0, which lets the system
        // choose one.
        std::string error;
        ASSERT_TRUE(m_view.Start(options, &error)) << error;
        m_port = m_view.Port();
    }

    void Tick(const DashboardReadings& readings, std::vector<SatelliteInfo> satellites = {})
    {
        // No number is set here: the view counts the ticks itself, and the first one shows as 1.
        // Nothing here waits for the view to publish the tick.
        DashboardTick tick;
        tick.readings = readings;
        tick.satellites = std::move(satellites);
        m_view.OnDashboardTick({tick, WIDTH, HEIGHT});
    }

    // Waits until /readings shows tick `n`; its text.
    std::string WaitForTick(long long n)
    {
        HttpTestReply reply;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            reply = HttpGet(m_port, "/readings");
            // Before the first tick the status is 503, and a missing field gives -1, so neither
            // ends the wait. A later tick than the one asked for does. The request carries no
            // token, so this helper suits only a view that asks for none.
            if (reply.status == 200 && NumberField(reply.body, "tick") >= n)
                return reply.body;
            std::this_thread::sleep_for(5ms);
        }
        // Marks the test as failed without stopping it; the caller still gets the last body, which
        // may hold no readings at all.
        ADD_FAILURE() << "tick " << n << " never showed";
        return reply.body;
    }

    // Declared first so that it is set up before the view exists and outlives it.
    TestEnvironment m_env; // the fonts and pictures the screens are drawn with
    ScopedLinkedHttpServer m_http;
    RemoteView m_view;
    std::uint16_t m_port = 0;
};

TEST_F(RemoteViewTest, EveryPathWithItsContentType)
{
    Start();
    Tick(SampleFixReadings(), {{7, 45, 120, 38, 1}});
    WaitForTick(1);
    // The stream is asked for with HEAD because a GET of /events stays open and would not give a
    // finished reply to check.
    struct Case {
        const char* method;
        const char* path;
        const char* type;
    } cases[] = {
        {"GET", "/", "text/html; charset=utf-8"},
        {"HEAD", "/", "text/html; charset=utf-8"},
        {"GET", "/readings", "application/json"},
        {"HEAD", "/events", "text/event-stream"},
        {"GET", "/screen/satellite.png", "image/png"},
        {"GET", "/screen/detail.png", "image/png"},
        {"HEAD", "/screen/detail.png", "image/png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        HttpTestReply reply = HttpGet(m_port, c.path, c.method);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers["content-type"], c.type);
        EXPECT_EQ(reply.headers["cache-control"], "no-store");
        EXPECT_EQ(reply.headers["x-content-type-options"], "nosniff");
    }
    // The page fetches nothing from elsewhere and says so to the browser.
    HttpTestReply page = HttpGet(m_port, "/");
    EXPECT_NE(page.headers["content-security-policy"].find("default-src 'none'"), std::string::npos);
    EXPECT_EQ(page.body.find("http://"), std::string::npos);
    EXPECT_EQ(page.body.find("https://"), std::string::npos);
    EXPECT_NE(page.body.find("EventSource"), std::string::npos);
}

TEST_F(RemoteViewTest, ReadingsCarryTheTraceFieldsTheTickAndTheScreens)
{
    Start();
    DashboardReadings readings = SampleFixReadings();
    Tick(readings, {{7, 45, 120, 38, 1}, {12, 10, 300, 0, 0}});
    const std::string json = WaitForTick(1);
    for (const char* field : {"\"fixQuality\":1", "\"state\":\"fix\"", "\"status\":\"\"", "\"fixAge\":",
                              "\"satellites\":[", "\"gnss\":\"GPS\"", "\"svid\":7", "\"texts\":{",
                              "\"screen\":{\"width\":240,\"height\":320}"})
        EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
    // The first newline must also be the last character. A body with no newline fails as well,
    // since npos is not size - 1.
    EXPECT_EQ(json.find('\n'), json.size() - 1); // one line
}

TEST_F(RemoteViewTest, BeforeTheFirstTickReadingsAndScreensAreNotThereYet)
{
    Start();
    for (const char* path : {"/readings", "/screen/detail.png"}) {
        HttpTestReply reply = HttpGet(m_port, path);
        EXPECT_EQ(reply.status, 503) << path;
        EXPECT_EQ(reply.headers["retry-after"], "1") << path;
    }
    // The stream opens all the same and brings the first tick when it comes.
    EventStreamReader events;
    // Opened before the tick is sent, so the event read below can only come from a tick that
    // arrives while the stream is already open.
    ASSERT_TRUE(events.Open(m_port, "/events"));
    Tick(SampleFixReadings());
    const std::optional<std::string> first = events.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(NumberField(*first, "tick"), 1);
}

TEST_F(RemoteViewTest, ReadOnlyEveryOtherMethodGets405)
{
    Start();
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE"}) {
        // Written out by hand so that every method carries a body whose four bytes match its
        // Content-Length. The path is one that exists, so the refusal is due to the method alone.
        HttpTestReply reply = RawRequest(m_port, std::string(method) +
                                                           " /readings HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                           "Content-Length: 4\r\nConnection: close\r\n\r\nMetr");
        EXPECT_EQ(reply.status, 405) << method;
        EXPECT_EQ(reply.headers["allow"], "GET, HEAD") << method;
    }
}

TEST_F(RemoteViewTest, OnlyItsOwnPathsExist)
{
    Start();
    Tick(SampleFixReadings());
    WaitForTick(1);
    // Paths must match exactly as sent. If dot segments were folded, "/screen/../readings" would
    // become /readings and answer 200; an extra slash, an encoded dot or an encoded zero byte must
    // not lead to a known path either.
    for (const char* target : {"/../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/screen/../readings",
                               "/screen/%2e%2e/readings", "/screen/home.png", "/screen/detail.png/..",
                               "/index.html", "//readings", "/readings/", "/favicon.ico", "/%00", "/readings%00", "/screen/"}) {
        // A tick is already in, so a target wrongly taken for /readings would show as 200 and not
        // as the 503 of a view without data.
        HttpTestReply reply =
            RawRequest(m_port, std::string("GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.status, 404) << target;
    }
}

TEST_F(RemoteViewTest, OnLoopbackOnlyThisMachinesNamesAreAnswered)
{
    Start();
    struct Case {
        const char* host;
        int status;
    } cases[] = {
        {"127.0.0.1:8080", 200}, {"localhost:9000", 200}, {"LOCALHOST", 200}, {"[::1]:80", 200},
        {"127.0.0.2", 200},      {"attacker.example:8080", 403}, {"192.0.2.5:8080", 403},
        {"localhost.attacker.example", 403},
    };
    for (const Case& c : cases) {
        HttpTestReply reply = RawRequest(
            m_port, std::string("GET / HTTP/1.1\r\nHost: ") + c.host + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.status, c.status) << c.host;
    }
}

TEST_F(RemoteViewTest, BeyondLoopbackEveryRequestNeedsTheToken)
{
    RemoteViewOptions options;
    options.listen = {"0.0.0.0", 0}; // reached here over 127.0.0.1 only
    options.token = std::string(64, 'f');
    Start(options);
    Tick(SampleFixReadings());
    const std::string right = options.token;
    // Same length as the right token and different only in its last character, so a check of the
    // length or of the beginning alone would let it through.
    const std::string wrong = std::string(63, 'f') + "e";
    // Without the token even an unknown path gives 401 and not 404, so a caller without it cannot
    // learn which paths exist. With the token the same path gives 404.
    struct Case {
        const char* what;
        std::string target;
        std::string headers;
        int status;
    } cases[] = {
        {"missing", "/readings", "", 401},
        {"missing, on a path that does not exist", "/nothing", "", 401},
        {"missing, on a method that is refused", "/readings", "", 401},
        {"wrong", "/readings?token=" + wrong, "", 401},
        {"a prefix of it", "/readings?token=" + right.substr(0, 32), "", 401},
        {"wrong bearer", "/readings", "Authorization: Bearer " + wrong + "\r\n", 401},
        {"right in the query", "/readings?token=" + right, "", 200},
        {"right as a bearer", "/readings", "Authorization: Bearer " + right + "\r\n", 200},
        {"right, any Host", "/?token=" + right, "", 200},
        {"right, a path that does not exist", "/nothing?token=" + right, "", 404},
    };
    // The first tick must be in for the 200s.
    for (int i = 0; i < 3000 && HttpGet(m_port, "/readings?token=" + right).status != 200; ++i)
        std::this_thread::sleep_for(5ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Host names neither this machine nor its address. On a loopback view that would give
        // 403; here the token decides and Host does not matter.
        HttpTestReply reply = RawRequest(m_port, "GET " + c.target + " HTTP/1.1\r\nHost: boat.example:80\r\n" +
                                                           c.headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(reply.status, c.status);
        // A refusal must name the scheme to use and must not carry any of the readings in its
        // body.
        if (c.status == 401) {
            EXPECT_EQ(reply.headers["www-authenticate"], "Bearer realm=\"kelvane\"");
            EXPECT_EQ(reply.body.find("fixQuality"), std::string::npos);
        }
    }
    // The token is checked before the method: with no token a POST gets 401, not the 405 that a
    // loopback view gives.
    EXPECT_EQ(HttpGet(m_port, "/readings", "POST").status, 401);
}

TEST_F(RemoteViewTest, EachTickIsOneEventInOrder)
{
    Start();
    EventStreamReader events;
    ASSERT_TRUE(events.Open(m_port, "/events"));
    EXPECT_EQ(events.Reply().headers.at("content-type"), "text/event-stream");
    DashboardReadings readings = SampleFixReadings();
    // Each event is read before the next tick is sent, so every tick must produce its own event.
    // What a slow reader gets when ticks pile up is not covered here.
    for (int n = 1; n <= 4; ++n) {
        // Whole numbers, so the JSON text has no decimals: tick 3 must carry "heading":30.
        readings.heading = 10.0 * n;
        Tick(readings);
        const std::optional<std::string> event = events.Next();
        ASSERT_TRUE(event) << "tick " << n;
        EXPECT_EQ(NumberField(*event, "tick"), n);
        EXPECT_NE(event->find("\"heading\":" + std::to_string(10 * n)), std::string::npos) << *event;
    }
}

TEST_F(RemoteViewTest, AScreenIsNewOnlyWhenWhatItShowsChanged)
{
    Start();
    const std::vector<SatelliteInfo> sky = {{7, 45, 120, 38, 1}};
    DashboardReadings readings = SampleFixReadings();
    Tick(readings, sky);
    std::string json = WaitForTick(1);
    // Reads only from "frames" on, so a field of the same name earlier in the text is not taken by
    // mistake. If "frames" is absent, substr throws and the test fails.
    auto versions = [&](const std::string& text) {
        const std::size_t frames = text.find("\"frames\":");
        return std::make_pair(NumberField(text.substr(frames), "satellite"), NumberField(text.substr(frames), "detail"));
    };
    EXPECT_EQ(versions(json), std::make_pair(1LL, 1LL));

    // The same again, the fix's age aside: neither screen changed.
    readings.fixAgeSeconds = 1;
    Tick(readings, sky);
    json = WaitForTick(2);
    EXPECT_EQ(versions(json), std::make_pair(1LL, 1LL));

    // A new heading: only the Detail View.
    readings.heading = 200;
    Tick(readings, sky);
    json = WaitForTick(3);
    // A screen's version is the number of the tick that last changed it, not a count of changes.
    // Detail goes from 1 straight to 3 because tick 2 left it alone, while Satellite stays at 1.
    EXPECT_EQ(versions(json), std::make_pair(1LL, 3LL));

    // A satellite moves: only the Satellite view.
    Tick(readings, {{7, 46, 120, 38, 1}});
    json = WaitForTick(4);
    EXPECT_EQ(versions(json), std::make_pair(4LL, 3LL));

    // A status line shows on both.
    readings.status = L"No data from the receiver for 3 s";
    // The satellite keeps the 46 of the tick before, so the status line is the only difference.
    // Passing `sky` again would change the Satellite view for a second reason and prove nothing
    // about the status.
    Tick(readings, {{7, 46, 120, 38, 1}});
    json = WaitForTick(5);
    EXPECT_EQ(versions(json), std::make_pair(5LL, 5LL));
}

TEST_F(RemoteViewTest, ScreensAreDrawnAtTheDialogsSizeAndFollowTheReadings)
{
    Start();
    TemporaryDirectory dir;
    DashboardReadings readings = SampleFixReadings();
    Tick(readings);
    WaitForTick(1);
    // The body goes through a file because ReadPng takes a path; the same file is overwritten by
    // each fetch, after the earlier picture has been read into its bitmap. A failed ASSERT leaves
    // only the lambda, so the bitmap may then be unset.
    auto fetch = [&](const std::string& target, CBitmap& bitmap) {
        HttpTestReply reply = HttpGet(m_port, target);
        ASSERT_EQ(reply.status, 200) << target;
        const auto file = dir.WriteFile("screen.png", reply.body);
        std::string error;
        ASSERT_TRUE(ReadPng(file.string(), bitmap, &error)) << error;
    };
    CBitmap satellite, first, second;
    fetch("/screen/satellite.png", satellite);
    EXPECT_EQ(satellite.Width(), WIDTH);
    EXPECT_EQ(satellite.Height(), HEIGHT);
    fetch("/screen/detail.png", first);
    EXPECT_EQ(first.Width(), WIDTH);
    EXPECT_EQ(first.Height(), HEIGHT);
    // The two screens must differ in their pixels, which catches both paths serving the same
    // picture.
    EXPECT_NE(std::vector<std::uint32_t>(satellite.Bits(), satellite.Bits() + WIDTH * HEIGHT),
              std::vector<std::uint32_t>(first.Bits(), first.Bits() + WIDTH * HEIGHT));

    readings.heading = 270; // the compass turns
    Tick(readings);
    // Without this wait the fetch could still get the picture of tick 1, and the comparison below
    // would fail by chance.
    WaitForTick(2);
    fetch("/screen/detail.png?v=2", second);
    EXPECT_NE(std::vector<std::uint32_t>(first.Bits(), first.Bits() + WIDTH * HEIGHT),
              std::vector<std::uint32_t>(second.Bits(), second.Bits() + WIDTH * HEIGHT));
}

TEST_F(RemoteViewTest, ABrowserShowingTheLastFrameGetsOnlyWhatChanged)
{
    Start();
    DashboardReadings readings = SampleFixReadings();
    Tick(readings);
    WaitForTick(1);
    HttpTestReply whole = HttpGet(m_port, "/screen/detail.png?v=1");
    ASSERT_EQ(whole.status, 200);
    // This is the number a browser sends back as `from` to say which frame it is showing.
    EXPECT_EQ(whole.headers["x-kelvane-frame"], "1");
    // Uses count because the [] lookup gives an empty text for a missing header, which would look
    // the same as a patch with no rectangles.
    EXPECT_EQ(whole.headers.count("x-kelvane-patch"), 0u);

    readings.speedKmh = 90; // the speedometer's needle and plate, not the compass
    Tick(readings);
    WaitForTick(2);
    // `from=1` says that frame 1 is on show, so the reply may hold just the difference between
    // frames 1 and 2.
    HttpTestReply patch = HttpGet(m_port, "/screen/detail.png?v=2&from=1");
    ASSERT_EQ(patch.status, 200);
    EXPECT_EQ(patch.headers["x-kelvane-frame"], "2");
    const std::string rects = patch.headers["x-kelvane-patch"];
    EXPECT_FALSE(rects.empty());
    // Every rectangle lies in the frame, below the compass (whose plate row starts below
    // its middle) and the whole is far less than the frame.
    long long area = 0;
    std::size_t at = 0;
    // Walks the list one rectangle at a time. In "5,0,1,16;7,32,1,16" the semicolon is at 8, so
    // the second read starts at 9; no further semicolon is found, and `at` moves to the end, which
    // stops the loop.
    while (at < rects.size()) {
        int x, y, w, h;
        ASSERT_EQ(std::sscanf(rects.c_str() + at, "%d,%d,%d,%d", &x, &y, &w, &h), 4) << rects;
        EXPECT_GE(x, 0);
        EXPECT_LE(x + w, WIDTH);
        EXPECT_LE(y + h, HEIGHT);
        EXPECT_GT(y, HEIGHT / 3) << rects;
        area += static_cast<long long>(w) * h;
        const std::size_t next = rects.find(';', at);
        at = next == std::string::npos ? rects.size() : next + 1;
    }
    // Half of the frame is 240 * 320 / 2 = 38400 pixels.
    EXPECT_LT(area, WIDTH * HEIGHT / 2);

    // A browser that shows another frame, or none, gets the whole of it.
    for (const char* target : {"/screen/detail.png?v=2", "/screen/detail.png?v=2&from=7"}) {
        // Frame 7 was never drawn, so there is nothing to take a difference from, and the reply
        // must be whole and still carry its own number.
        HttpTestReply reply = HttpGet(m_port, target);
        EXPECT_EQ(reply.status, 200) << target;
        EXPECT_EQ(reply.headers.count("x-kelvane-patch"), 0u) << target;
        EXPECT_EQ(reply.headers["x-kelvane-frame"], "2") << target;
    }
}

TEST_F(RemoteViewTest, BrowsersAskingAtOnceGetTheSameFrame)
{
    Start();
    Tick(SampleFixReadings());
    WaitForTick(1);
    // Sized before the threads start, so the references they hold stay valid. Each thread writes
    // only its own element, and all are joined before any is read.
    std::vector<std::string> bodies(6);
    std::vector<std::thread> browsers;
    for (std::string& body : bodies)
        browsers.emplace_back([&] { body = HttpGet(m_port, "/screen/detail.png").body; });
    for (std::thread& t : browsers)
        t.join();
    for (const std::string& body : bodies) {
        // Needed beside the comparison: six failed requests would give six empty bodies, which are
        // equal too.
        EXPECT_FALSE(body.empty());
        EXPECT_EQ(body, bodies[0]);
    }
}

TEST_F(RemoteViewTest, StopEndsTheOpenStreams)
{
    Start();
    EventStreamReader events;
    ASSERT_TRUE(events.Open(m_port, "/events"));
    m_view.Stop();
    // The stream has no end of its own, so the socket closes only if Stop ends it. The wait allows
    // for a server that needs a moment to do so.
    EXPECT_TRUE(WaitClosed(events.Fd(), 30s));
    m_view.OnDashboardTick({DashboardTick{}, WIDTH, HEIGHT}); // after the end: ignored
}

} // namespace
