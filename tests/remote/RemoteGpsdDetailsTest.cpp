// What gpsd knows beyond the readings, from a stand-in gpsd's reports through the
// driver and the receiver to /readings on a real server: each value as sent, and
// null where a value is impossible or the report was not sent.
#include "gps/CGpsReceiver.h"
#include "platform/gpsdriver/GpsdBackend.h"
#include "remote/RemoteView.h"
#include "tests/support/DashboardTestSupport.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/LinkedHttpServer.h"
#include "tests/support/LoopbackServers.h"
#include "ui/ReadingsFromReceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// As gpsd 3.22 writes them, every member this build reads.
constexpr const char* TPV = R"({"class":"TPV","device":"/dev/ttyS0","status":2,"mode":3,)"
                            R"("time":"2026-12-22T06:40:55.250Z","ept":0.005,"lat":48.5183,"lon":9.0579,)"
                            R"("altHAE":369.3,"altMSL":321.4,"alt":321.4,"epx":2.1,"epy":3.2,"epv":5.5,)"
                            R"("track":59.7,"speed":1.5,"climb":-0.25,"eps":0.6,"epc":1.1,"epd":4.5,)"
                            R"("geoidSep":47.9,"eph":3.9,"sep":6.2})";
constexpr const char* SKY = R"({"class":"SKY","device":"/dev/ttyS0","xdop":0.6,"ydop":0.8,"vdop":1.3,)"
                            R"("tdop":0.9,"hdop":1.0,"gdop":1.9,"pdop":1.6,"satellites":[)"
                            R"({"PRN":7,"el":45.0,"az":120.0,"ss":38.0,"used":true,"gnssid":0,"svid":7},)"
                            R"({"PRN":12,"el":10.0,"az":300.0,"ss":20.0,"used":true,"gnssid":0,"svid":12}]})";

// The text of a member of the "gpsd" object, up to the next comma or brace.
std::string GpsdMember(const std::string& json, const std::string& name)
{
    const std::size_t object = json.find("\"gpsd\":");
    if (object == std::string::npos)
        return "<no gpsd>";
    const std::string key = "\"" + name + "\":";
    std::size_t at = json.find(key, object);
    const std::size_t end = json.find('}', object);
    if (at == std::string::npos || at > end)
        return "<missing>";
    at += key.size();
    return json.substr(at, json.find_first_of(",}", at) - at);
}

class RemoteGpsdDetailsTest : public ::testing::Test {
protected:
    // Starts a stand-in gpsd that greets and sends `reports` ten times a second, a
    // receiver on it, and the remote view.
    void Start(std::vector<std::string> reports)
    {
        m_reports = std::move(reports);
        m_gpsd = std::make_unique<StandInGpsd>([this](int client, const std::atomic<bool>& ending) {
            if (!loopback::SendAll(client, GPSD_VERSION))
                return;
            bool sent = true;
            while (sent && StandInGpsd::Pause(ending, 100ms))
                for (const std::string& report : m_reports)
                    sent = sent && loopback::SendAll(client, report + "\r\n");
        });
        ASSERT_TRUE(m_gpsd->Ok());
        m_backend = std::make_unique<ScopedGpsDriverBackend>(
            std::make_shared<GpsdDriverBackend>(GpsdAddress{"127.0.0.1", std::to_string(m_gpsd->Port())}));
        m_receiver = std::make_unique<CGpsReceiver>();
        ASSERT_EQ(m_receiver->Open(), S_OK);
        m_view = std::make_unique<RemoteView>();
        std::string error;
        ASSERT_TRUE(m_view->Start({}, &error)) << error;
    }

    void TearDown() override
    {
        m_view.reset();
        m_receiver.reset();
        m_backend.reset();
        m_gpsd.reset();
    }

    // Refreshes until `arrived` holds for the receiver's details (or a generous
    // wait ends), hands that tick to the view and returns /readings once it shows it.
    std::string ReadingsOnce(const std::function<bool(const FixDetails&)>& arrived)
    {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            m_receiver->Refresh();
            const std::optional<FixDetails> details = m_receiver->GetFixDetails();
            if (details && arrived(*details))
                break;
            std::this_thread::sleep_for(20ms);
        }
        DashboardTick tick;
        tick.readings = ReadingsFromReceiver(*m_receiver);
        tick.satellites = m_receiver->SatelliteTable();
        tick.gpsd = m_receiver->GetFixDetails();
        m_view->OnDashboardTick({tick, 240, 320});
        HttpTestReply reply;
        const auto shown = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < shown) {
            reply = HttpGet(m_view->Port(), "/readings");
            if (reply.status == 200)
                break;
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(reply.status, 200);
        return reply.body;
    }

    TestEnvironment m_env;
    ScopedLinkedHttpServer m_http;
    std::vector<std::string> m_reports;
    std::unique_ptr<StandInGpsd> m_gpsd;
    std::unique_ptr<ScopedGpsDriverBackend> m_backend;
    std::unique_ptr<CGpsReceiver> m_receiver;
    std::unique_ptr<RemoteView> m_view;
};

bool WholeReport(const FixDetails& d) { return d.mode == 3 && std::isfinite(d.hdop) && std::isfinite(d.eph); }

TEST_F(RemoteGpsdDetailsTest, EveryValueGpsdSentReachesTheBrowser)
{
    Start({TPV, SKY});
    const std::string json = ReadingsOnce(WholeReport);
    SCOPED_TRACE(json);
    EXPECT_EQ(GpsdMember(json, "time"), "\"2026-12-22T06:40:55.250Z\"");
    EXPECT_EQ(GpsdMember(json, "mode"), "3");
    const std::pair<const char*, double> values[] = {
        {"altMSL", 321.4}, {"altHAE", 369.3}, {"geoidSep", 47.9}, {"climb", -0.25}, {"eph", 3.9},
        {"epv", 5.5},      {"epx", 2.1},      {"epy", 3.2},       {"eps", 0.6},     {"epc", 1.1},
        {"epd", 4.5},      {"ept", 0.005},    {"hdop", 1.0},      {"vdop", 1.3},    {"pdop", 1.6},
        {"xdop", 0.6},     {"ydop", 0.8},     {"tdop", 0.9},      {"gdop", 1.9},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(std::strtod(GpsdMember(json, name).c_str(), nullptr), value) << name;
    // The design's readings still come from the record beside them.
    EXPECT_NE(json.find("\"fixQuality\":2"), std::string::npos);
}

// A position report alone: its values, and no dilutions (those come with the sky).
TEST_F(RemoteGpsdDetailsTest, WithoutASkyReportTheDilutionsAreNull)
{
    Start({TPV});
    const std::string json = ReadingsOnce([](const FixDetails& d) { return d.mode == 3; });
    SCOPED_TRACE(json);
    EXPECT_EQ(GpsdMember(json, "mode"), "3");
    EXPECT_EQ(std::strtod(GpsdMember(json, "climb").c_str(), nullptr), -0.25);
    for (const char* name : {"hdop", "vdop", "pdop", "xdop", "ydop", "tdop", "gdop"})
        EXPECT_EQ(GpsdMember(json, name), "null") << name;
}

struct ImpossibleCase {
    const char* replace; // a member of TPV
    const char* with;
    std::vector<const char*> nulls; // the members that read null
};

std::string Replaced(std::string report, const std::string& member, const std::string& with)
{
    const std::size_t at = report.find("\"" + member + "\":");
    const std::size_t end = report.find_first_of(",}", at);
    return report.replace(at, end - at, with);
}

// A value no receiver could report reads null, the rest of the same report as sent.
TEST_F(RemoteGpsdDetailsTest, AnImpossibleValueIsNullAndTheRestStays)
{
    const ImpossibleCase cases[] = {
        {"climb", R"("climb":1e9)", {"climb"}},
        {"climb", R"("climb":-1e300)", {"climb"}},
        {"eph", R"("eph":-1)", {"eph"}},
        {"epv", R"("epv":1e39)", {"epv"}},
        {"eps", R"("eps":-0.5)", {"eps"}},
        {"epd", R"("epd":400)", {"epd"}},
        {"ept", R"("ept":-0.1)", {"ept"}},
        {"altMSL", R"("altMSL":-1500)", {"altMSL"}},
        {"altHAE", R"("altHAE":2e5)", {"altHAE"}},
        {"geoidSep", R"("geoidSep":5000)", {"geoidSep"}},
        {"time", R"("time":"1970-01-01T00:00:00.000Z")", {"time"}},
    };
    for (const ImpossibleCase& c : cases) {
        const std::string report = Replaced(TPV, c.replace, c.with);
        SCOPED_TRACE(report);
        Start({report});
        // Every case keeps a 3D mode and a sane eph or epv: once those show, it has arrived.
        const std::string json = ReadingsOnce([](const FixDetails& d) {
            return d.mode == 3 && (std::isfinite(d.eph) || std::isfinite(d.epv));
        });
        for (const char* name : c.nulls)
            EXPECT_EQ(GpsdMember(json, name), "null") << name << " in " << json;
        const std::string kept = std::string(c.replace) == "climb" ? "altMSL" : "climb";
        EXPECT_NE(GpsdMember(json, kept), "null") << kept << " in " << json;
        TearDown();
    }
}

} // namespace
