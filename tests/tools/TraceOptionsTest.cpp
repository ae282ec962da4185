/*
 * Pins down which command lines ParseTraceOptions accepts, the option values it leaves behind and
 * the message it gives for a refusal. Parse turns a list of words into argc and argv and returns
 * the verdict, options and message together. The first test reads option values, the second asks
 * only that a line is refused with some message, and the third compares the exact message, so that
 * the order of the checks is fixed as well.
 */
#include "tools/trace/TraceOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    bool ok = false;
    TraceOptions options;
    std::string error;
};

// Takes the arguments without the program name. The list is a copy because the parser gets
// writable pointers into its strings, which live until the return.
Parsed Parse(std::vector<std::string> args)
{
    // Fills the place of argv[0], and goes in before the pointers are taken, since an insert can
    // move the strings.
    args.insert(args.begin(), "kelvane-trace");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    Parsed parsed;
    parsed.ok = ParseTraceOptions(static_cast<int>(argv.size()), argv.data(), &parsed.options, &parsed.error);
    return parsed;
}

} // namespace

TEST(TraceOptions, AcceptsEachSourceWithItsArguments)
{
    Parsed nmea = Parse({"--nmea", "capture.nmea", "--device-root", "/tmp/root", "--imperial"});
    ASSERT_TRUE(nmea.ok) << nmea.error;
    EXPECT_EQ(nmea.options.source, TraceSource::NmeaFile);
    EXPECT_EQ(nmea.options.nmeaFile, "capture.nmea");
    EXPECT_EQ(nmea.options.deviceRoot, "/tmp/root");
    EXPECT_EQ(nmea.options.units, DisplayUnits::Imperial) << "--imperial is -u i";
    // A capture file needs no --ticks and gets one tick; --gpsd and --simulate without it are
    // refused in the next test.
    EXPECT_EQ(nmea.options.ticks, 1);
    EXPECT_FALSE(nmea.options.unplug);

    Parsed unplug = Parse({"--nmea", "capture.nmea", "--unplug"});
    ASSERT_TRUE(unplug.ok) << unplug.error;
    EXPECT_TRUE(unplug.options.unplug);

    Parsed silent = Parse({"--nmea", "capture.nmea", "--ticks", "5"});
    ASSERT_TRUE(silent.ok) << silent.error;
    EXPECT_EQ(silent.options.ticks, 5);

    Parsed gpsd = Parse({"--gpsd", "127.0.0.1:29470", "--ticks", "3"});
    ASSERT_TRUE(gpsd.ok) << gpsd.error;
    EXPECT_EQ(gpsd.options.source, TraceSource::Gpsd);
    EXPECT_EQ(gpsd.options.gpsdHost, "127.0.0.1");
    EXPECT_EQ(gpsd.options.gpsdPort, 29470);
    EXPECT_EQ(gpsd.options.ticks, 3);

    // The brackets keep the colons of the address apart from the one before the port, and are not
    // part of the host.
    Parsed ipv6 = Parse({"--gpsd", "[::1]:2947", "--ticks", "1"});
    ASSERT_TRUE(ipv6.ok) << ipv6.error;
    EXPECT_EQ(ipv6.options.gpsdHost, "::1");
    EXPECT_EQ(gpsd.options.connectTimeoutSeconds, 5) << "the default wait for the daemon";

    // The gpsd clients' form: a bare server takes the default port; a device picks one receiver.
    Parsed device = Parse({"--gpsd", "gps.local:2950:/dev/ttyUSB1", "--ticks", "1", "--connect-timeout", "12",
                           "--quiet"});
    ASSERT_TRUE(device.ok) << device.error;
    EXPECT_EQ(device.options.gpsdHost, "gps.local");
    EXPECT_EQ(device.options.gpsdPort, 2950);
    EXPECT_EQ(device.options.gpsdDevice, "/dev/ttyUSB1");
    EXPECT_EQ(device.options.connectTimeoutSeconds, 12);
    EXPECT_TRUE(device.options.quiet);
    // The word after --gpsd starts with a dash, so it is read as the next option and the server
    // stays at its default.
    Parsed local = Parse({"--gpsd", "--ticks", "1"});
    ASSERT_TRUE(local.ok) << local.error;
    EXPECT_EQ(local.options.gpsdHost, "127.0.0.1");
    EXPECT_EQ(local.options.gpsdPort, 2947);
    // Without brackets the colons all belong to the address, so the port is the default. Adding
    // one, as in ::1:2947, is refused in the next test.
    Parsed bare = Parse({"--gpsd", "::1", "--ticks", "1"});
    ASSERT_TRUE(bare.ok) << bare.error;
    EXPECT_EQ(bare.options.gpsdHost, "::1");
    EXPECT_EQ(bare.options.gpsdPort, 2947);

    Parsed simulate = Parse({"--simulate", "--ticks", "2"});
    ASSERT_TRUE(simulate.ok) << simulate.error;
    EXPECT_EQ(simulate.options.source, TraceSource::Simulate);
    // Unset, not metric: a run can then tell that no units were asked for and look at GPSD_UNITS.
    EXPECT_FALSE(simulate.options.units);
    EXPECT_EQ(Parse({"--simulate", "--ticks", "2", "-u", "n"}).options.units, DisplayUnits::Nautical);

    // These need no source, though an empty command line is refused.
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_TRUE(Parse({"-V"}).options.version);
}

TEST(TraceOptions, RefusesBadArgumentsWithAMessage)
{
    // Several rows sit just past a limit: port 65536, a connect timeout of 3601 s, 0 ticks.
    // Others, such as ' 3', '+3' and '3x', are forms that strtol would take a number from, so a
    // plain call to it is not enough of a check.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--nmea"},
        {"--nmea", "a", "--gpsd", "h:1", "--ticks", "1"},
        {"--gpsd", "h:1", "--ticks", "1", "--unplug"},
        {"--simulate", "--ticks", "1", "--unplug"},
        {"--gpsd", "127.0.0.1:2947"},
        {"--gpsd", "127.0.0.1:", "--ticks", "1"},
        {"--gpsd", "127.0.0.1:0", "--ticks", "1"},
        {"--gpsd", "127.0.0.1:+2947", "--ticks", "1"},
        {"--gpsd", "::1:2947", "--ticks", "1"},
        {"--gpsd", "h:1", "--ticks", "1", "--connect-timeout", "0"},
        {"--gpsd", "h:1", "--ticks", "1", "--connect-timeout", "3601"},
        {"--simulate", "--ticks", "1", "--connect-timeout", "5"},
        {"--simulate", "--ticks", " 3"},
        {"--simulate", "--ticks", "+3"},
        {"--gpsd", "127.0.0.1:65536", "--ticks", "1"},
        {"--gpsd", "127.0.0.1:x", "--ticks", "1"},
        {"--gpsd", "h:1", "--ticks", "1", "--device-root", "/tmp"},
        {"--simulate"},
        {"--simulate", "--ticks", "0"},
        {"--simulate", "--ticks", "-1"},
        {"--simulate", "--ticks", "3x"},
        {"--simulate", "--ticks"},
        {"--simulate", "--ticks", "1", "--frobnicate"},
        {"--simulate", "--ticks", "1", "-u"},
        {"--simulate", "--ticks", "1", "-u", "k"},
        {"--simulate", "--ticks", "1", "-u", "nautical"},
        {"--simulate", "--ticks", "1", "-u", "m", "-u", "m"},
        {"--simulate", "--ticks", "1", "--imperial", "-u", "n"},
    };
    for (const auto& args : bad) {
        Parsed parsed = Parse(args);
        std::string joined;
        for (const std::string& arg : args)
            joined += arg + " ";
        EXPECT_FALSE(parsed.ok) << "accepted: " << joined;
        EXPECT_FALSE(parsed.error.empty()) << "no message for: " << joined;
    }
}

// Which problem is reported when several apply: a second source is refused
// before its missing value, an optional address is never an option, and help
// ends the reading so that nothing after it is looked at.
TEST(TraceOptions, ReportsTheFirstProblemInTheOrderOfTheLine)
{
    // An empty error means that the line must be accepted.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // '--imperial -u q' gets the complaint about the value, not the one about units given twice,
    // so a value is checked before the repeat. In '0x9' the height is within range and the zero
    // width is what fails. With --version before it, the --ticks without a value is not reached.
    const std::vector<Case> cases = {
        {{"--simulate", "--nmea"}, "give exactly one of --nmea, --gpsd and --simulate"},
        {{"--nmea"}, "--nmea needs a value"},
        {{"--gpsd", "-x", "--ticks", "1"}, "unknown argument '-x'"},
        {{"--gpsd", "", "--ticks", "1"}, "--gpsd: no gpsd address given (server, server:port or server:port:device)"},
        {{"--simulate", "--ticks", "1", "-u", "i", "--imperial"}, "the units are given twice (-u, --imperial)"},
        {{"--simulate", "--ticks", "1", "--imperial", "-u", "q"},
         "-u wants m (metric), i (imperial) or n (nautical), not 'q'"},
        {{"--simulate", "--ticks", "86401"}, "--ticks wants a whole number from 1 to 86400, not '86401'"},
        {{"--gpsd", "h:1", "--ticks", "1", "--connect-timeout", "x"},
         "--connect-timeout wants a whole number from 1 to 3600 (seconds), not 'x'"},
        {{"--simulate", "--ticks", "1", "--png", "a.png", "--screen", "map"},
         "--screen wants satellite, detail or home, not 'map'"},
        {{"--simulate", "--ticks", "1", "--png", "a.png", "--screen", "home", "--size", "0x9"},
         "--size wants WxH with sides from 1 to 4096, not '0x9'"},
        {{"--bogus", "--help"}, "unknown argument '--bogus'"},
        {{"--help", "--bogus"}, ""},
        {{"--nmea", "a", "--version", "--ticks"}, ""},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.args);
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        EXPECT_EQ(parsed.ok, c.error.empty()) << joined;
        // Compared whole, so rewording a message means changing it here too.
        EXPECT_EQ(parsed.error, c.error) << joined;
    }
}
