/*
 * Checks how the command line becomes KelvaneOptions: which arguments are accepted and what they
 * set, and which are refused with what message. Parse runs each argument list into fresh options,
 * so no case sees another's values. The last test calls ParseKelvaneOptions directly, because it
 * also passes a list of device names.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    bool ok = false;
    KelvaneOptions options;
    std::string error;
};

Parsed Parse(const std::vector<std::string>& args)
{
    Parsed parsed;
    parsed.ok = ParseKelvaneOptions(args, &parsed.options, &parsed.error);
    return parsed;
}

} // namespace

TEST(KelvaneCommandLine, TakesTheGpsdClientsSourceAndItsOptions)
{
    Parsed none = Parse({});
    ASSERT_TRUE(none.ok) << none.error;
    // Defaults are checked first: a named default device, and empty optionals where another source
    // of the value is to apply.
    EXPECT_EQ(none.options.device, "default");
    EXPECT_FALSE(none.options.gpsd) << "without a source the profile's address holds";
    EXPECT_FALSE(none.options.units) << "without -u GPSD_UNITS or the stored setting holds";

    struct Case {
        std::vector<std::string> args;
        HostPort gpsd;
    };
    // A missing port becomes 2947 and a missing host 127.0.0.1. A bare IPv6 address is taken whole
    // as the host, so a port beside one needs brackets. Text after a second colon is the
    // receiver's device path. The source may stand before or after options.
    const Case sources[] = {
        {{"gps.local"}, {"gps.local", 2947, ""}},
        {{"--device", "qvga", "[::1]:2950"}, {"::1", 2950, ""}},
        {{"::1"}, {"::1", 2947, ""}},
        {{"localhost:2947:/dev/ttyUSB1", "--quiet"}, {"localhost", 2947, "/dev/ttyUSB1"}},
        {{":2948"}, {"127.0.0.1", 2948, ""}},
    };
    for (const Case& c : sources) {
        Parsed parsed = Parse(c.args);
        ASSERT_TRUE(parsed.ok) << c.args[0] << ": " << parsed.error;
        // This has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.options.gpsd);
        EXPECT_EQ(*parsed.options.gpsd, c.gpsd) << c.args[0];
    }

    Parsed units = Parse({"-u", "i", "--device=demo", "--quiet"});
    ASSERT_TRUE(units.ok) << units.error;
    EXPECT_EQ(units.options.units, DisplayUnits::Imperial);
    EXPECT_EQ(units.options.device, "demo");
    EXPECT_TRUE(units.options.quiet);
    EXPECT_EQ(Parse({"-u", "m"}).options.units, DisplayUnits::Metric);
    EXPECT_EQ(Parse({"-u", "n"}).options.units, DisplayUnits::Nautical);

    Parsed replay = Parse({"--replay", "drive.nmea", "--loop"});
    ASSERT_TRUE(replay.ok) << replay.error;
    EXPECT_EQ(replay.options.replayFile, "drive.nmea");
    EXPECT_TRUE(replay.options.loop);

    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-V"}).options.version);
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(KelvaneCommandLine, RefusesWhatItDoesNotTakeAndSaysWhy)
{
    struct Case {
        std::vector<std::string> args;
        // A fragment that must occur somewhere in the message; the rest of the wording is free to
        // change.
        const char* error;
    };
    // Giving an option twice is refused even when both values agree, as with -u n -u n, and when
    // the two spellings of --device are mixed.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--device"}, "--device needs a device name or profile file"},
        {{"--device="}, "--device needs a device name or profile file"},
        {{"--device", "demo", "--device=qvga"}, "--device given twice"},
        {{"-u"}, "-u needs a value"},
        {{"-u", "metric"}, "-u wants m (metric), i (imperial) or n (nautical), not 'metric'"},
        {{"-u", "m", "-u", "i"}, "-u given twice"},
        {{"-u", "n", "-u", "n"}, "-u given twice"},
        {{"host1", "host2"}, "more than one gpsd source given ('host2')"},
        {{"::1:2947"}, "write [::1]:2947 for port 2947"},
        {{"localhost:0"}, "not a gpsd source"},
        {{"localhost: 2947"}, "a space"},
        {{"--loop"}, "--loop goes with --replay FILE"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", ""}, "--replay needs a file"},
        {{"--replay", "a", "--replay", "b"}, "--replay given twice"},
        {{"--replay", "a", "localhost"}, "a gpsd source does not go with it"},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.args);
        // The failure text uses args[0], so a case added here needs at least one argument.
        EXPECT_FALSE(parsed.ok) << c.args[0];
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.args[0] << ": " << parsed.error;
    }
}

TEST(KelvaneCommandLine, ABuiltInDeviceNameIsNoGpsdHost)
{
    KelvaneOptions options;
    std::string error;
    // The fourth argument lists the device names. A lone word that matches one is refused, and the
    // message must point to the --device spelling.
    EXPECT_FALSE(ParseKelvaneOptions({"demo"}, &options, &error, {"default", "demo"}));
    EXPECT_NE(error.find("--device demo"), std::string::npos) << error;
    // With a port it is a host of that name.
    KelvaneOptions host;
    ASSERT_TRUE(ParseKelvaneOptions({"demo:2947"}, &host, &error, {"default", "demo"})) << error;
    EXPECT_EQ(host.gpsd->host, "demo");
}
