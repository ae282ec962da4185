// How the gpsd session reads a stand-in gpsd once it has answered: the answer to its poll
// after the watch (an old fix never shown, a fresh one shown at once, a garbled answer
// left out), each report aged from its arrival however late it is read, and the end of
// the connection seen with or without queries reading meanwhile.
#include "platform/gpsdriver/GpsdBackend.h"
#include "platform/gpsdriver/GpsdSession.h"
#include "tests/platform/gpsdriver/StderrCapture.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <poll.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Far larger than any age a test waits for: a query with it sees whatever was taken in.
constexpr std::uint32_t ANY_AGE_MS = 3600 * 1000;

const std::string DEVICES_ONE = R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyA",)"
                                R"("driver":"NMEA0183","activated":"2026-12-24T22:06:00.000Z"}]})" "\n";
const std::string LIVE_TPV = R"({"class":"TPV","device":"/dev/ttyA","mode":3,"time":"2026-12-24T22:06:31.000Z",)"
                             R"("lat":20.5,"lon":30.25,"altMSL":50.0,"speed":2.0})" "\n";
const std::string LIVE_SKY = R"({"class":"SKY","device":"/dev/ttyA","hdop":1.1,"satellites":[)"
                             R"({"PRN":9,"el":66.0,"az":148.0,"ss":49.0,"used":true}]})" "\n";
// A piece that makes the stand-in close the connection.
const std::string CLOSE = "close";

// A stand-in gpsd that greets each client and answers its watch with no receiver; then,
// once the client has asked for a poll, sends `afterWatch` (the poll's answer) and lists
// one receiver (so a test knows all before it was taken in); then sends what the test
// hands it, piece by piece.
class PacedGpsd {
public:
    explicit PacedGpsd(std::string afterWatch)
        : m_afterWatch(std::move(afterWatch)),
          m_server([this](int client, const std::atomic<bool>& ending) { Serve(client, ending); })
    {
    }
    bool Ok() const { return m_server.Ok(); }
    std::string Port() const { return std::to_string(m_server.Port()); }
    int Accepted() const { return m_server.Accepted(); }
    void Send(const std::string& piece)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(piece);
    }
    // Pieces sent (or the connection closed) so far.
    int Sent() const { return m_sent.load(); }

private:
    void Serve(int client, const std::atomic<bool>& ending)
    {
        if (!loopback::SendAll(client, GPSD_VERSION + GPSD_NO_DEVICES + GPSD_WATCH))
            return;
        // A poll's answer goes only to a client that asked for it.
        if (!m_afterWatch.empty()) {
            std::string asked;
            while (asked.find("?POLL;") == std::string::npos) {
                if (!StandInGpsd::Pause(ending, 10ms))
                    return;
                char block[512];
                const ssize_t n = recv(client, block, sizeof block, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    return;
                if (n > 0)
                    asked.append(block, static_cast<std::size_t>(n));
            }
        }
        if (!loopback::SendAll(client, m_afterWatch + DEVICES_ONE))
            return;
        while (StandInGpsd::Pause(ending, 10ms)) {
            // A client that has gone ends the script, so the next one is served.
            pollfd hangUp{client, POLLRDHUP, 0};
            if (poll(&hangUp, 1, 0) > 0)
                return;
            std::string piece;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    continue;
                piece = m_queue.front();
                m_queue.pop_front();
            }
            const bool close = piece == CLOSE;
            const bool sent = close || loopback::SendAll(client, piece);
            ++m_sent;
            if (close || !sent)
                return;
        }
    }

    const std::string m_afterWatch;
    std::mutex m_mutex;
    std::deque<std::string> m_queue;
    std::atomic<int> m_sent{0};
    StandInGpsd m_server; // last: its thread runs Serve, which uses the members above
};

struct Session {
    explicit Session(const PacedGpsd& gpsd)
        : backend(GpsdAddress{"127.0.0.1", gpsd.Port()}), handle(backend.OpenDevice(nullptr, nullptr, nullptr, 0))
    {
    }
    ~Session() { backend.CloseDevice(handle); }
    GpsSourceState State()
    {
        GpsSourceState state;
        EXPECT_EQ(backend.GetSourceState(handle, &state), GPS_ERROR_SUCCESS);
        return state;
    }
    GPS_POSITION Position()
    {
        GPS_POSITION record{};
        record.dwVersion = GPS_VERSION_1;
        record.dwSize = sizeof record;
        EXPECT_EQ(backend.GetPosition(handle, &record, ANY_AGE_MS, 0), GPS_ERROR_SUCCESS);
        return record;
    }
    std::vector<SatelliteInfo> Satellites()
    {
        std::vector<SatelliteInfo> satellites;
        EXPECT_EQ(backend.GetSatellites(handle, ANY_AGE_MS, &satellites), GPS_ERROR_SUCCESS);
        return satellites;
    }

    GpsdDriverBackend backend;
    GpsDeviceHandle handle;
};

std::string PollAnswer(const std::string& polled, const std::string& tpvTime)
{
    std::string tpv = R"({"class":"TPV","device":"/dev/ttyA","mode":3,)";
    if (!tpvTime.empty())
        tpv += R"("time":")" + tpvTime + R"(",)";
    tpv += R"("lat":10.5,"lon":20.25,"altMSL":100.0,"speed":1.0})";
    const std::string sky = R"({"class":"SKY","device":"/dev/ttyA","satellites":[)"
                            R"({"PRN":2,"el":52.0,"az":123.0,"ss":45.0,"used":true},)"
                            R"({"PRN":5,"el":47.0,"az":8.0,"ss":42.0,"used":true}]})";
    std::string answer = R"({"class":"POLL",)";
    if (!polled.empty())
        answer += R"("time":")" + polled + R"(",)";
    return answer + R"("active":1,"tpv":[)" + tpv + R"(],"sky":[)" + sky + "]}\n";
}

constexpr std::uint32_t POSITION = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;

// gpsd answers the poll that follows the watch with its newest reports: a fix young by
// gpsd's own times is on hand at once, any other answer leaves nothing until the
// receiver's next report.
TEST(GpsdSessionPollTest, OnlyAFreshFixOfThePollsAnswerIsShownBeforeTheLiveReports)
{
    const std::string POLLED = "2026-12-24T22:06:30.000Z";
    std::string garbage = R"({"class":"POLL","time":")" + POLLED + R"(","tpv":[{"class":"TPV",)";
    for (int i = 0; i < 200; ++i)
        garbage += R"("time":[{"}]]}{\"x)";
    garbage += "\n";
    struct PollCase {
        const char* name;
        std::string answer;
        bool shown;
    };
    const PollCase cases[] = {
        {"a fix 1 s old", PollAnswer(POLLED, "2026-12-24T22:06:29.000Z"), true},
        {"a fix an hour old (the receiver lost it)", PollAnswer(POLLED, "2026-12-24T21:06:30.000Z"), false},
        {"a fix 3.5 s old", PollAnswer(POLLED, "2026-12-24T22:06:26.500Z"), false},
        {"garbled times", PollAnswer("soon", "2026-12-24T22:06:2x.000Z"), false},
        {"no times", PollAnswer("", ""), false},
        {"no report at all", garbage, false},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        PacedGpsd gpsd(c.answer);
        ASSERT_TRUE(gpsd.Ok());
        Session session(gpsd);
        ASSERT_NE(session.handle, nullptr);
        // The receiver listed after the answer: the answer was taken in before it.
        ASSERT_TRUE(Eventually([&] { return session.State().receivers == 1; }));
        const GpsSourceState state = session.State();
        const GPS_POSITION polled = session.Position();
        EXPECT_EQ((polled.dwValidFields & POSITION) == POSITION, c.shown);
        EXPECT_EQ(polled.FixQuality != GPS_FIX_QUALITY_UNKNOWN, c.shown) << "the fix lamp";
        EXPECT_EQ(session.Satellites().size(), c.shown ? 2u : 0u);
        if (c.shown) {
            EXPECT_DOUBLE_EQ(polled.dblLatitude, 10.5);
            // As old as gpsd's times say, and older since.
            EXPECT_GE(state.reportAgeMs, 1000);
            EXPECT_GE(state.fixAgeMs, 1000);
            EXPECT_GE(state.skyAgeMs, 1000);
        } else {
            EXPECT_EQ(state.reportAgeMs, -1);
            EXPECT_EQ(state.fixAgeMs, -1);
            EXPECT_EQ(state.skyAgeMs, -1);
        }
        // The receiver's live report follows and is shown in every case.
        gpsd.Send(LIVE_TPV + LIVE_SKY);
        EXPECT_TRUE(Eventually([&] {
            const GPS_POSITION live = session.Position();
            return (live.dwValidFields & POSITION) == POSITION && live.dblLatitude == 20.5;
        }));
        EXPECT_EQ(session.Satellites().size(), 1u);
        EXPECT_TRUE(session.backend.IsConnected(session.handle));
    }
}

// Once gpsd has answered, reports wait on the socket until a query (or, with none, the
// session's own look) reads them; their age still counts from their arrival.
TEST(GpsdSessionReadingTest, AReportReadLateIsAsOldAsItsArrival)
{
    PacedGpsd gpsd("");
    ASSERT_TRUE(gpsd.Ok());
    Session session(gpsd);
    ASSERT_NE(session.handle, nullptr);
    ASSERT_TRUE(Eventually([&] { return session.State().receivers == 1; }));
    const auto beforeSend = std::chrono::steady_clock::now();
    gpsd.Send(LIVE_TPV);
    ASSERT_TRUE(Eventually([&] { return gpsd.Sent() == 1; }));
    // In the socket from here on; read only by the query below, or by the session's look.
    std::this_thread::sleep_for(1200ms);
    const GpsSourceState state = session.State();
    const auto sinceSend
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - beforeSend);
    EXPECT_GE(state.reportAgeMs, 1200);
    EXPECT_LE(state.reportAgeMs, sinceSend.count()) << "older than the report";
    EXPECT_GE(state.fixAgeMs, 1200);
    EXPECT_DOUBLE_EQ(session.Position().dblLatitude, 20.5);
}

// Reports the queries leave unread do not pile up on the socket: once a good many wait the
// session reads them itself (gpsd drops a client whose socket cannot take a whole report).
// Twelve megabytes sent at once with no query (more than both ends of a socket hold) go
// through, and the newest report is the one kept.
TEST(GpsdSessionReadingTest, ReportsLeftUnreadByQueriesAreReadBeforeTheyFillTheSocket)
{
    PacedGpsd gpsd("");
    ASSERT_TRUE(gpsd.Ok());
    TemporaryDirectory directory("kelvane-gpsd-flood");
    StderrCapture captured(directory.Path() / "stderr.txt");
    Session session(gpsd);
    ASSERT_NE(session.handle, nullptr);
    ASSERT_TRUE(Eventually([&] { return session.State().receivers == 1; }));
    std::string sky = R"({"class":"SKY","device":"/dev/ttyA","satellites":[)";
    for (int prn = 1; prn <= 30; ++prn)
        sky += (prn > 1 ? "," : "") + std::string(R"({"PRN":)") + std::to_string(prn)
            + R"(,"el":45.0,"az":90.0,"ss":40.0,"used":true,"gnssid":0,"svid":)" + std::to_string(prn) + "}";
    sky += "]}\n";
    std::string flood;
    while (flood.size() < 12000000)
        flood += LIVE_TPV + sky;
    const std::string last = R"({"class":"TPV","device":"/dev/ttyA","mode":3,"time":"2026-12-24T22:07:00.000Z",)"
                             R"("lat":-40.5,"lon":30.25})" "\n";
    gpsd.Send(flood + last);
    // Sent whole only if the session read it: no query meanwhile.
    EXPECT_TRUE(Eventually([&] { return gpsd.Sent() == 1; })) << "the session left the reports unread";
    EXPECT_TRUE(session.backend.IsConnected(session.handle));
    EXPECT_TRUE(Eventually([&] { return session.Position().dblLatitude == -40.5; }));
    EXPECT_EQ(session.Satellites().size(), 30u);
    const std::string where = "127.0.0.1:" + gpsd.Port();
    EXPECT_EQ(captured.Count("kelvane: connection to gpsd at " + where + " lost, retrying"), 0);
}

// The session does not wake for each report, but the connection's end wakes it (or is
// found by a query's read): gpsd closing, or a line longer than any report. Without
// queries the session reads by itself, so an over-long line is found all the same.
TEST(GpsdSessionReadingTest, TheEndOfAConnectionIsSeenWithOrWithoutQueries)
{
    const struct {
        const char* name;
        std::string piece;
        bool querying;
    } cases[] = {
        {"gpsd closes, queries reading", CLOSE, true},
        {"gpsd closes, no query", CLOSE, false},
        {"an over-long line, queries reading", std::string(100000, 'x'), true},
        {"an over-long line, no query", std::string(100000, 'x'), false},
    };
    TemporaryDirectory directory("kelvane-gpsd-reading");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacedGpsd gpsd("");
        ASSERT_TRUE(gpsd.Ok());
        const std::string where = "127.0.0.1:" + gpsd.Port();
        StderrCapture captured(directory.Path() / "stderr.txt");
        {
            Session session(gpsd);
            ASSERT_NE(session.handle, nullptr);
            ASSERT_TRUE(Eventually([&] { return session.State().receivers == 1; }));
            gpsd.Send(LIVE_TPV + LIVE_SKY);
            gpsd.Send(c.piece);
            EXPECT_TRUE(Eventually([&] {
                if (c.querying)
                    session.State();
                return gpsd.Sent() == 2 && !session.backend.IsConnected(session.handle);
            })) << "the end was not seen";
            // The session connects again and says so.
            EXPECT_TRUE(Eventually([&] {
                return captured.Count("kelvane: connected to gpsd at " + where) == 2
                    && session.backend.IsConnected(session.handle);
            }));
            EXPECT_EQ(captured.Count("kelvane: connection to gpsd at " + where + " lost, retrying"), 1);
        }
        EXPECT_EQ(captured.Count("kelvane: connection to gpsd at " + where + " lost, retrying"), 1);
    }
}

} // namespace
