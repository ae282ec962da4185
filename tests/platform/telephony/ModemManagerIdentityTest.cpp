// The identity query against ModemManager on the system bus. A private
// dbus-daemon stands in for the system bus and python3-dbusmock for
// ModemManager; both are started here and ended by their process ids.
// ModemManager is read in-process (kelvane_modemmanager_lines), and once
// through the built kelvane-modemmanager module.
#include "gps/CDeviceIdentity.h"
#include "platform/device/ActiveDevice.h"
#include "platform/module/ProgramModule.h"
#include "platform/telephony/LineDevices.h"
#include "platform/telephony/ModemManagerLines.h"
#include "platform/telephony/ModemManagerModule.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Checks that modems published on D-Bus come out as the handset's identity strings, and that a
// missing service, module or answer gives empty results in bounded time. SetUp selects the
// ModemManager source and puts this table, which points at the reader linked into the test, in
// place of the loaded module. A test then calls StartBus, StartModemManager and AddModem in that
// order: the bus address reaches the later processes through the environment, and modems can be
// added only once the mock owns its name. The query runs through CDeviceIdentity or directly
// through the line source.
const ModemManagerModuleInterface LINKED_MODEM_MANAGER{ListModemManagerLines};

// Output of the helpers (gdbus replies, the mock's call log) is not the test's.
int Quiet()
{
    // Opened on the first call and shared by the later ones. O_CLOEXEC closes this descriptor in a
    // program that is executed; a duplicate made as its output does not inherit the flag.
    static int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return devNull;
}

// True only if the helper started and Wait gave exit code 0; a helper that did not start is not
// waited for.
bool RunToSuccess(const std::vector<std::string>& args)
{
    ChildProcess helper;
    return helper.Start(args, Quiet()) && helper.Wait(15s) == 0;
}

// Reads the pid first so that the message can name the process after it has ended. The failure is
// not fatal, so the rest of the teardown still runs. TearDown also passes processes a test did not
// start, and for those End has to report success.
void End(ChildProcess& process)
{
    const pid_t pid = process.Pid();
    if (!process.End(5s))
        ADD_FAILURE() << "process " << pid << " needed SIGKILL";
}

class ModemManagerIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These strings are global to the program; a serial number left by an earlier test could
        // otherwise pass for this one's result.
        g_strManufacturer = g_strModel = g_strRevision = g_strSerialNumber = g_strSubscriberNumber = L"";
        DeviceProfile profile;
        profile.identitySource = IdentitySource::ModemManager;
        SetActiveDevice(profile);
        SetModemManagerForTesting(&LINKED_MODEM_MANAGER);
    }

    // Ends the mock while its bus is still running, then the bus. The two bus variables keep their
    // values, so a test has to set an address of its own before it queries.
    void TearDown() override
    {
        SetModemManagerForTesting(nullptr);
        End(m_mock);
        End(m_bus);
        if (m_silentSocket >= 0)
            close(m_silentSocket);
        SetActiveDevice(DeviceProfile{});
    }

    // Sets both variables, so a client asking for either bus reaches the private one. Child
    // processes copy the environment when they start, so this has to come before them.
    void UseSystemBus(const std::string& address)
    {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    // Returns only once the daemon is listening, so the next step can connect without retrying.
    // The address is read from the daemon's output through a pipe.
    void StartBus()
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        std::string address = "unix:path=" + (m_dir / "bus").string();
        const bool started = m_bus.Start(
            {"dbus-daemon", "--session", "--nofork", "--address=" + address, "--print-address=1"}, out[1]);
        // With the parent's copy of the write end closed, the read below sees end of file if the
        // daemon dies; left open, it would wait out the timeout instead.
        close(out[1]);
        ASSERT_TRUE(started);
        // The daemon prints its address once it listens.
        std::string printed;
        pollfd fd{out[0], POLLIN, 0};
        // The ten seconds apply to each wait, not to the whole loop. The line may arrive in
        // pieces, so they are gathered until a newline appears.
        while (printed.find('\n') == std::string::npos && poll(&fd, 1, 10000) > 0) {
            char buffer[256];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            printed.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        ASSERT_NE(printed.find('\n'), std::string::npos) << "dbus-daemon did not start";
        // Uses the first printed line without its newline rather than the address passed in, as
        // the daemon may add its guid to it.
        UseSystemBus(printed.substr(0, printed.find('\n')));
    }

    void StartModemManager()
    {
        ASSERT_TRUE(m_mock.Start({"/usr/bin/python3", "-m", "dbusmock", "--system", "-m",
                                  "org.freedesktop.ModemManager1", "/org/freedesktop/ModemManager1",
                                  "org.freedesktop.ModemManager1"},
                                 Quiet()));
        // The mock takes its name some time after its process starts; a call made before that
        // would find no such service.
        ASSERT_TRUE(RunToSuccess({"gdbus", "wait", "--system", "--timeout", "15", "org.freedesktop.ModemManager1"}));
    }

    // properties is a dictionary in GVariant text form, each value wrapped in <>. The last
    // argument is the empty list of methods; an empty array has no elements to take a type from,
    // so @a(ssss) states it.
    void AddModem(int index, const std::string& properties)
    {
        ASSERT_TRUE(RunToSuccess({"gdbus", "call", "--system", "-d", "org.freedesktop.ModemManager1", "-o",
                         "/org/freedesktop/ModemManager1", "-m", "org.freedesktop.DBus.Mock.AddObject",
                         "/org/freedesktop/ModemManager1/Modem/" + std::to_string(index),
                         "org.freedesktop.ModemManager1.Modem", properties, "@a(ssss) []"}));
    }

    // A socket that takes connections and never says a word.
    void StartSilentBus()
    {
        // Nothing calls accept: the kernel completes connections into the listen queue, so a
        // client connects and then waits for a reply that does not come.
        m_silentSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_silentSocket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = (m_dir / "silent").string();
        // Strictly less, to leave a byte for the terminator: copy writes none, and the zeroed
        // structure supplies it.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(bind(m_silentSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(m_silentSocket, 8), 0);
        UseSystemBus("unix:path=" + path);
    }

    // Must stay above m_dir, which is initialised from it, and above the processes, which are then
    // destroyed before the folder that holds the bus socket.
    TemporaryDirectory m_temporary{"kelvane-mm"};
    const std::filesystem::path m_dir = m_temporary.Path();
    ChildProcess m_bus;
    ChildProcess m_mock;
    // -1 means no socket was made, and TearDown then closes nothing.
    int m_silentSocket = -1;
};

TEST_F(ModemManagerIdentityTest, TheModemsIdentityIsTheHandsets)
{
    StartBus();
    StartModemManager();
    AddModem(0, "{'EquipmentIdentifier': <'351695012345678'>, 'Manufacturer': <'Acme'>, 'Model': <'X1'>, "
                "'Revision': <'1.0'>, 'OwnNumbers': <['+15550100', '+15550199']>}");
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
    EXPECT_EQ(g_strModel, L"X1");
    EXPECT_EQ(g_strRevision, L"1.0");
    // Of the two OwnNumbers the first is taken.
    EXPECT_EQ(g_strSubscriberNumber, L"+15550100");
}

TEST_F(ModemManagerIdentityTest, WithSeveralModemsTheLastOneCounts)
{
    StartBus();
    StartModemManager();
    // Added out of order, with serial numbers that end in the index. The lines must come back by
    // number, 0, 2, 10; sorted as text they would be 0, 10, 2 and the last would be modem 2.
    AddModem(10, "{'EquipmentIdentifier': <'100000000000010'>}");
    AddModem(2, "{'EquipmentIdentifier': <'100000000000002'>}");
    AddModem(0, "{'EquipmentIdentifier': <'100000000000000'>}");
    std::vector<LineDevice> lines = MakeModemManagerLineSource()->ListLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].identity.serialNumber, "100000000000000");
    EXPECT_EQ(lines[1].identity.serialNumber, "100000000000002");
    EXPECT_EQ(lines[2].identity.serialNumber, "100000000000010");
    for (const LineDevice& line : lines)
        EXPECT_EQ(line.name, "Cellular Line");
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"100000000000010");
}

TEST_F(ModemManagerIdentityTest, MissingModemPropertiesAreEmpty)
{
    StartBus();
    StartModemManager();
    // Two kinds of absence: Manufacturer is not there at all, and OwnNumbers is there as an empty
    // array, so there is no first number to take.
    AddModem(0, "{'EquipmentIdentifier': <'351695012345678'>, 'OwnNumbers': <@as []>}");
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"");
    EXPECT_EQ(g_strSubscriberNumber, L"");
}

TEST_F(ModemManagerIdentityTest, ModemManagerWithoutModemsGivesNoLine)
{
    StartBus();
    StartModemManager();
    // The service answers here but has no modem objects, unlike the next test, where nobody
    // answers to the name.
    EXPECT_TRUE(MakeModemManagerLineSource()->ListLines().empty());
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"");
}

TEST_F(ModemManagerIdentityTest, NoModemManagerOrNoBusGivesAnEmptySerialNumberQuickly)
{
    for (bool busRuns : {true, false}) {
        SCOPED_TRACE(busRuns ? "bus without ModemManager" : "no bus listening");
        if (busRuns)
            StartBus();
        else
            UseSystemBus("unix:path=" + (m_dir / "nobody").string());
        // The clock starts after the bus is up, so only the query is timed. It covers the
        // constructor as well as the getter.
        auto started = std::chrono::steady_clock::now();
        CDeviceIdentity identity;
        EXPECT_EQ(identity.GetSerialNumber(), L"");
        // Nothing to wait for here: well inside the bus timeouts.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
        // Ends the first round's bus before the second round; TearDown calls End on it again.
        End(m_bus);
    }
}

// The module the programs load, from the build tree, reads the same modems.
TEST_F(ModemManagerIdentityTest, TheBuiltModuleReadsTheModems)
{
    StartBus();
    StartModemManager();
    AddModem(0, "{'EquipmentIdentifier': <'351695012345678'>, 'Manufacturer': <'Acme'>}");
    std::string error;
    auto* module = static_cast<const ModemManagerModuleInterface*>(
        OpenModule(KELVANE_BUILD_MODULE_DIR, MODEM_MANAGER_MODULE_NAME, MODEM_MANAGER_MODULE_ENTRY,
                   MODEM_MANAGER_MODULE_BUILD_ID, &error));
    ASSERT_NE(module, nullptr) << error;
    // Replaces the linked reader from SetUp, so the strings below can only have come through the
    // loaded module.
    SetModemManagerForTesting(module);
    CDeviceIdentity identity;
    EXPECT_EQ(identity.GetSerialNumber(), L"351695012345678");
    EXPECT_EQ(g_strManufacturer, L"Acme");
}

// A test program has no module folder beside it, as a program installed without its
// modules: ModemManager then has no modems, and the notice says why, once.
TEST_F(ModemManagerIdentityTest, WithoutTheModuleThereAreNoModemsAndANotice)
{
    StartBus();
    StartModemManager();
    AddModem(0, "{'EquipmentIdentifier': <'351695012345678'>}");
    // Takes away the reader SetUp put in, so the sources below have to look for the module
    // themselves.
    SetModemManagerForTesting(nullptr);
    ::testing::internal::CaptureStderr();
    std::vector<LineDevice> first = MakeModemManagerLineSource()->ListLines();
    // A second source repeats the attempt; the output must still hold a single notice.
    std::vector<LineDevice> second = MakeModemManagerLineSource()->ListLines();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    EXPECT_NE(said.find("kelvane: ModemManager support could not be loaded, so no modem is read: "), std::string::npos)
        << said;
    EXPECT_NE(said.find("kelvane-modemmanager.so"), std::string::npos) << said;
    // The first newline must also be the last character: for "abc\n" both sides are 3. A second
    // line would put the first newline earlier.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

TEST_F(ModemManagerIdentityTest, ABusThatNeverAnswersDoesNotHang)
{
    StartSilentBus();
    auto started = std::chrono::steady_clock::now();
    CDeviceIdentity identity; // two queries, each bounded by the bus timeout
    EXPECT_EQ(identity.GetSerialNumber(), L"");
    // The bound only tells a finite wait from a hang, so it is far looser than the 1500 ms allowed
    // when the connection fails at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
}

} // namespace
