// The source's state in serial mode, through the real scan, pseudo-terminal and
// reader: each scene takes the receiver through a fault and back to a fix, and
// every step checks the state, the status line, the lamp and the sky.
#include "core/TextFields.h"
#include "tests/gps/ReceiverTestSupport.h"
#include "tests/gps/SerialPtySupport.h"
#include "tests/support/Captures.h"
#include "tests/support/SerialCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Drives a GPS receiver object over a pseudo-terminal and compares what it reports with tables of
// expected results. The table test builds a new receiver and a Scene for each case, then runs the
// case's steps in order on them, so a step starts from the port and open state the step before
// left. After a step it refreshes an opened receiver once and reads status, fix quality and
// satellite table. Two further tests look at the decoded values and at stderr across the same
// change from data to silence, which costs real waiting time.
struct Scene;

// One thing that happens to the receiver, and what the screens must say after it.
struct Step {
    const char* what;
    std::function<void(Scene&)> act;
    SourceState state;
    std::wstring statusStart; // the status line starts with this (empty: no line)
    // Compared with whether SatelliteTable() is empty, apart from the state: a void fix sent
    // without GSV sentences has satellites in its status line but an empty table.
    bool skyEmpty;
};

// Shared by the steps of one case. It refers to the device and receiver without owning them, so
// both must outlive it; the port is its own and goes when the case ends.
struct Scene {
    TestDevice& device;
    CGpsReceiver& receiver;
    // Null until MapPort runs, so Send, Pull and PlugAndSendFix need an earlier step that mapped
    // the port.
    std::unique_ptr<MappedPort> port;
    // Set once Open has returned S_OK, and left set when the cable is pulled. It decides whether
    // the test loop refreshes and closes the receiver.
    bool opened = false;

    // The port is created first because the map entry needs its path. Apply comes last, after the
    // profile has been edited.
    void MapPort()
    {
        port = std::make_unique<MappedPort>(device.Root() / "ttyGPS");
        device.profile.portMap["COM4:"] = port->Path().string();
        device.Apply();
    }
    // A failed ASSERT returns from this helper alone, not from the step that called it; the test
    // loop picks the failure up through HasFatalFailure.
    void Send(const std::string& bytes) { ASSERT_TRUE(SendAndRefresh(receiver, port->Pty(), bytes)); }
    void SendCapture(const std::string& name) { Send(CaptureAsSerialStream(CapturePath(name))); }
};

// The GGA has quality 0 yet counts 05 satellites, and the RMC status is V. With no GSV sentence
// here, the 5 in the expected status line comes from the GGA. The leading CR LF ends whatever came
// before and puts a line feed in front of the first "$".
const std::string VOID_FIX = "\r\n$GPGGA,012519.563,4131.7353,N,09336.8150,W,0,05,50.0,280.2,M,-31.6,M,,*7D\r\n"
                             "$GPRMC,012519.563,V,4131.7353,N,09336.8150,W,0.00,,050405,,*14\r\n";

// The port is mapped before Open, which scans for one. The flag is set after the ASSERT, so a
// failed Open leaves it false.
void OpenReceiver(Scene& s)
{
    s.MapPort();
    ASSERT_EQ(s.receiver.Open(), S_OK);
    s.opened = true;
}

// Usable as a first or a later step: after the scan that found no port, opened is still false, so
// the port is mapped and opened here; otherwise the capture goes to the port already open.
void SendFix(Scene& s)
{
    if (!s.opened)
        OpenReceiver(s);
    s.SendCapture("navika-100-fix.log");
}

// Refreshing through more than the silence limit while the port stays open.
void FallSilent(Scene& s)
{
    // The extra 300 ms carries the loop clearly past the limit, so the state does not hang on the
    // exact moment of the last refresh. The steady clock keeps the wait free from changes of the
    // system time.
    const auto until = std::chrono::steady_clock::now() + SOURCE_SILENCE_LIMIT + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        s.receiver.Refresh();
        std::this_thread::sleep_for(50ms);
    }
}

// Waits for the reader to end, so that the status checked next is not taken while it is still
// reading.
void Pull(Scene& s)
{
    s.port->Pull();
    ASSERT_TRUE(WaitUntilReaderEnds(s.receiver));
}

// Refreshing is what brings the reader back, so the capture is held until IsReading is true; bytes
// sent sooner could come before there is a reader for them.
void PlugAndSendFix(Scene& s)
{
    s.port->Plug();
    ASSERT_TRUE(RefreshUntil(s.receiver, [&] { return s.receiver.m_reader.IsReading(); }));
    s.SendCapture("navika-100-fix.log");
}

class SerialSourceStates : public ::testing::Test {
protected:
    TestDevice device{SERIAL_HANDSET};
};

TEST_F(SerialSourceStates, EachFaultIsSaidAndTheFixReturns)
{
    SKIP_WITHOUT_CAPTURES();
    // Default-constructed and so empty: as a step's statusStart it demands that the status line
    // has no text at all.
    const std::wstring FIX_LINE;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no port answered the scan",
         {{"open with no port mapped", [](Scene& s) { EXPECT_EQ(s.receiver.Open(), E_FAIL); }, SourceState::NoSource,
           L"No receiver on any serial port", true},
          {"a port appears and sends a fix", SendFix, SourceState::Fix, FIX_LINE, false}}},
        {"the cable pulled and plugged in again",
         {{"a fix", SendFix, SourceState::Fix, FIX_LINE, false},
          {"pulled", Pull, SourceState::NoSource, L"No receiver on any serial port", true},
          {"plugged in again", PlugAndSendFix, SourceState::Fix, FIX_LINE, false}}},
        {"a receiver without a fix (holux-gm-210)",
         {{"its capture", [](Scene& s) { OpenReceiver(s); s.SendCapture("holux-gm-210.log"); }, SourceState::NoFix,
           L"No fix: 9 satellites seen", false},
          {"then a fix", SendFix, SourceState::Fix, FIX_LINE, false}}},
        {"satellites used, but GGA quality 0 and RMC void",
         {{"the void fix", [](Scene& s) { OpenReceiver(s); s.Send(VOID_FIX); }, SourceState::NoFix,
           L"No fix: 5 satellites seen", true},
          {"then a fix", SendFix, SourceState::Fix, FIX_LINE, false}}},
        {"silent with its port open",
         {{"a fix", SendFix, SourceState::Fix, FIX_LINE, false},
          {"3 s of silence", FallSilent, SourceState::NoData, L"No data from the receiver for 3 s", true},
          {"it speaks again", [](Scene& s) { s.SendCapture("navika-100-fix.log"); }, SourceState::Fix, FIX_LINE,
           false}}},
        {"silent from the start",
         {{"opened, nothing sent", [](Scene& s) { OpenReceiver(s); FallSilent(s); }, SourceState::NoData,
           L"No data from the receiver for ", true},
          {"then a fix", SendFix, SourceState::Fix, FIX_LINE, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is shared by the cases, so the mapping the last case left, to a port that is
        // gone by now, must be removed before the next receiver scans.
        device.profile.portMap.clear();
        device.Apply();
        CGpsReceiver receiver;
        // No pause between scans, so a port that comes back is found by the next refreshes without
        // a real wait.
        receiver.m_rescanInterval = 0ms;
        Scene scene{device, receiver, nullptr};
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act(scene);
            // An ASSERT inside a step ends only that helper. Without this check the loop would go
            // on to compare a receiver that never reached the intended state.
            if (::testing::Test::HasFatalFailure())
                return;
            // Brings the status up to date with what the step did. It is skipped after the failed
            // Open, where the status must be right without a refresh.
            if (scene.opened)
                receiver.Refresh();
            const ReceiverStatus status = receiver.GetSourceStatus();
            EXPECT_EQ(SourceStateName(status.state), std::string(SourceStateName(step.state)));
            // A prefix comparison, so text after it, such as a running count of seconds, may vary.
            // An empty statusStart would match any line here, which is why the next check exists.
            EXPECT_EQ(status.status.substr(0, step.statusStart.size()), step.statusStart) << WideToBytes(status.status);
            if (step.statusStart.empty()) {
                EXPECT_TRUE(status.status.empty()) << WideToBytes(status.status);
            }
            // The lamp is green exactly with a fix; without one the plates show no reading.
            EXPECT_EQ(receiver.GetFixQuality() > 0, step.state == SourceState::Fix);
            EXPECT_EQ(receiver.SatelliteTable().empty(), step.skyEmpty);
            if (step.state == SourceState::Fix) {
                EXPECT_GE(status.fixAgeSeconds, 0.0);
            }
        }
        if (scene.opened) {
            EXPECT_EQ(receiver.Close(), S_OK);
        }
    }
}

// What a receiver without a fix reports stays in the readings as decoded (the
// plates show dashes, the numbers keep the design's values); silence is the
// no-fix record, as after a pulled cable.
TEST_F(SerialSourceStates, NoFixKeepsTheDecodedValuesSilenceZeroesThem)
{
    MappedPort port(device.Root() / "ttyGPS");
    device.profile.portMap["COM4:"] = port.Path().string();
    device.Apply();
    CGpsReceiver receiver;
    ASSERT_EQ(receiver.Open(), S_OK);
    ASSERT_TRUE(SendAndRefresh(receiver, port.Pty(), VOID_FIX));
    EXPECT_EQ(receiver.GetSourceStatus().state, SourceState::NoFix);
    // 4131.7353 is 41 degrees and 31.7353 minutes, so the reading is 41 * 60 + 31.7353 = 2491.7353
    // minutes, although the fix is void.
    EXPECT_NEAR(receiver.GetLatitudeMinutes(), 41 * 60 + 31.7353, 1e-9);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 5);
    EXPECT_EQ(receiver.GetFixQuality(), 0);

    const auto until = std::chrono::steady_clock::now() + SOURCE_SILENCE_LIMIT + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        receiver.Refresh();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(receiver.GetSourceStatus().state, SourceState::NoData);
    // Exact comparison is right here: the value is a plain zero, not the result of a calculation.
    EXPECT_EQ(receiver.GetLatitudeMinutes(), 0.0);
    EXPECT_EQ(receiver.GetSatellitesUsed(), 0);
    EXPECT_EQ(receiver.GetSatellitesInView(), 0);
    EXPECT_EQ(receiver.Close(), S_OK);
}

// stderr follows the state: one line a change, never one a tick.
TEST_F(SerialSourceStates, EachChangeOfStateIsSaidOnce)
{
    MappedPort port(device.Root() / "ttyGPS");
    device.profile.portMap["COM4:"] = port.Path().string();
    device.Apply();
    ::testing::internal::CaptureStderr();
    {
        // The block destroys the receiver before the captured stderr is read, so anything written
        // while closing is included.
        CGpsReceiver receiver;
        ASSERT_EQ(receiver.Open(), S_OK);
        // Three equal inputs in a row: the first changes the state, the other two must add no
        // line.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(SendAndRefresh(receiver, port.Pty(), VOID_FIX));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(SendAndRefresh(receiver, port.Pty(),
                                       "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"));
        // With a limit of 3 s this makes up to about 66 refreshes, of which the later ones find
        // the state already NoData; one line is expected for them all.
        const auto until = std::chrono::steady_clock::now() + SOURCE_SILENCE_LIMIT + 300ms;
        while (std::chrono::steady_clock::now() < until) {
            receiver.Refresh();
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(receiver.Close(), S_OK);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string expected = "kelvane: the receiver has no fix\n"
                                 "kelvane: the receiver has a fix\n"
                                 "kelvane: no data from the receiver\n";
    // Collects just the lines about state, in order, since other messages may share stderr.
    std::string states;
    std::size_t at = 0;
    while (at < said.size()) {
        const std::size_t end = said.find('\n', at);
        // The + 1 keeps the newline, so the collected lines join up exactly as in the expected
        // text.
        const std::string line = said.substr(at, end - at + 1);
        if (line.rfind("kelvane: the receiver has", 0) == 0 || line.rfind("kelvane: no data", 0) == 0)
            states += line;
        at = end == std::string::npos ? said.size() : end + 1;
    }
    EXPECT_EQ(states, expected) << said;
}

} // namespace
