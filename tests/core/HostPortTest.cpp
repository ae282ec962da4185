/*
 * Pins how bounded decimal numbers, IPv6 text and gpsd addresses of the form server:port:device
 * are read, and how an address is written back. ParseHostPort gets a default server and port for
 * texts that leave them out, and gives either a value or an error message. The tables cover both
 * outcomes, including texts that could be read in two ways. The FormatHostPort tests then feed
 * written addresses back to the parser, so reading and writing have to change together.
 */
#include "core/BoundedInteger.h"
#include "core/HostPort.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ParseBoundedInteger, DecimalDigitsOnlyWithinTheBounds)
{
    struct Case {
        const char* text;
        std::uint64_t low;
        std::uint64_t high;
        std::optional<std::uint64_t> value;
    };
    // With the largest 64-bit value as the upper bound, the bound itself cannot catch an overflow.
    // 18446744073709551616 is one more and would wrap to 0, inside the range, so the overflow must
    // be noticed while the digits are read.
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {"3", 1, 10, 3},
        {"0", 0, 10, 0},
        {"007", 1, 10, 7},  // leading zeros are still decimal digits
        {"10", 1, 10, 10},  // both bounds are inside
        {"1", 1, 10, 1},
        {"11", 1, 10, std::nullopt},
        {"0", 1, 10, std::nullopt},
        {"", 0, 10, std::nullopt},
        {" 3", 0, 10, std::nullopt},
        {"3 ", 0, 10, std::nullopt},
        {"+3", 0, 10, std::nullopt},
        {"-3", 0, 10, std::nullopt},
        {"-0", 0, 10, std::nullopt},
        {"3.0", 0, 10, std::nullopt},
        {"0x1f", 0, 100, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"65535", 1, 65535, 65535},
        {"65536", 1, 65535, std::nullopt},
        {"99999999999999999999999", 0, 65535, std::nullopt}, // no overflow into the range
        {"18446744073709551615", 0, top, top},
        {"18446744073709551616", 0, top, std::nullopt},
        {"9", 0, 5, std::nullopt}, // a single digit above a small bound
        {"12x", 0, 100, std::nullopt},
        {"4294967295", 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    // The result is optional, so a parsed 0 stays distinct from a refusal.
    for (const Case& c : cases)
        EXPECT_EQ(ParseBoundedInteger(c.text, c.low, c.high), c.value) << "\"" << c.text << "\"";
    // Non-digits after an overflowing prefix are refused too.
    EXPECT_EQ(ParseBoundedInteger("99999999999999999999x", 0, top), std::nullopt);
}

TEST(IsIpv6Address, TextFormsOfTheStandard)
{
    // A "::" may stand for a single group, as in 1::2:3:4:5:6:7, which writes seven of the eight.
    // A zone after % is taken as well.
    for (const char* good : {"::1", "::", "fe80::1", "2001:db8::", "2001:db8:0:0:0:0:0:1", "1:2:3:4:5:6:7:8",
                             "::ffff:192.0.2.1", "fe80::1%eth0", "1::2:3:4:5:6:7", "ABCD::ef"})
        EXPECT_TRUE(IsIpv6Address(good)) << good;
    // 1:2:3:4:5:6:7::8 already has eight groups, leaving nothing for "::" to stand for. A zone
    // must not be empty, and a dotted IPv4 address on its own does not count.
    for (const char* bad : {"", ":", ":::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "1::2::3", "12345::1", "g::1",
                            "::1%", "::ffff:192.0.2", "::ffff:192.0.2.256", "1.2.3.4", "localhost", "::1]",
                            "1:2:3:4:5:6:7::8"})
        EXPECT_FALSE(IsIpv6Address(bad)) << bad;
}

TEST(ParseHostPort, ServerPortAndDeviceAsGpsdClientsTakeThem)
{
    struct Case {
        const char* text;
        HostPort address;
    };
    const Case cases[] = {
        {"localhost", {"localhost", 2947, ""}},
        {"gps.example.org:2948", {"gps.example.org", 2948, ""}},
        {"192.0.2.7:10000", {"192.0.2.7", 10000, ""}},
        {"localhost:2947:/dev/ttyUSB0", {"localhost", 2947, "/dev/ttyUSB0"}},
        {"localhost:2947:tcp://192.0.2.1:5000", {"localhost", 2947, "tcp://192.0.2.1:5000"}},
        {":2948", {"127.0.0.1", 2948, ""}},
        {":2948:/dev/gps1", {"127.0.0.1", 2948, "/dev/gps1"}},
        {"[::1]", {"::1", 2947, ""}},
        {"[::1]:2950", {"::1", 2950, ""}},
        {"[fe80::1%eth0]:2947:/dev/ttyACM0", {"fe80::1%eth0", 2947, "/dev/ttyACM0"}},
        {"::1", {"::1", 2947, ""}},
        {"2001:db8::42", {"2001:db8::42", 2947, ""}},
        {"[::1:2947]", {"::1:2947", 2947, ""}},
        {"host:02947", {"host", 2947, ""}},
        // Leading zeros that hide nothing: written plainly, still a server, port and device.
        {"273:00000000000003:6:2:2:3:6", {"273", 3, "6:2:2:3:6"}},
        {"abcde:00003:6:2:2:3:6:882", {"abcde", 3, "6:2:2:3:6:882"}},
        {"273:00000000000003:6:2:2:3:6:/dev/gps", {"273", 3, "6:2:2:3:6:/dev/gps"}},
    };
    for (const Case& c : cases) {
        HostPortResult result = ParseHostPort(c.text, "127.0.0.1", 2947);
        // Stops the test on a refusal, because the next line dereferences the value.
        ASSERT_TRUE(result.value) << c.text << ": " << result.error;
        EXPECT_EQ(*result.value, c.address) << c.text;
        EXPECT_TRUE(result.error.empty());
    }
}

TEST(ParseHostPort, RefusesWhatItCannotReadAndSaysWhy)
{
    struct Case {
        const char* text;
        const char* error; // expected within the message
    };
    const Case cases[] = {
        {"", "no gpsd address"},
        {"localhost:", "no port after its ':'"},
        {"localhost:0", "is not a whole number from 1 to 65535"},
        {"localhost:65536", "\"65536\" is not a whole number from 1 to 65535"},
        {"localhost:+2947", "\"+2947\" is not"},
        {"localhost: 2947", "a space"},
        {" localhost", "a space"},
        {"localhost:29x", "\"29x\" is not"},
        {"localhost:2947:", "no device after its second ':'"},
        {"::1:2947", "write [::1]:2947 for port 2947, or [::1:2947] for the address"},
        {"fe80::1:2947:/dev/gps", "goes in brackets"},
        // Server 273, port 3, device 6:2:2:3:6:882, or the IPv6 address once written plainly.
        {"273:00000000000003:6:2:2:3:6:882",
         "written plainly it is the IPv6 address 273:3:6:2:2:3:6:882; write [273:3:6:2:2:3:6:882] for the address"},
        {"a:0002947:b:c:d:e:f:1", "the IPv6 address a:2947:b:c:d:e:f:1"},
        {"1:00002:3:4:5:6:1.2.3.4", "the IPv6 address 1:2:3:4:5:6:1.2.3.4"},
        {"[::1", "no ']'"},
        {"[::1]2947", "other than ':' after its ']'"},
        {"[localhost]:2947", "\"localhost\" is not an IPv6 address"},
        {"[]:2947", "\"\" is not an IPv6 address"},
        {"/dev/ttyUSB0", "a device comes after the server and port"},
        {"local#host", "\"local#host\" is not a host name"},
        {"host\tname", "control character"},
    };
    for (const Case& c : cases) {
        HostPortResult result = ParseHostPort(c.text, "127.0.0.1", 2947);
        EXPECT_FALSE(result.value) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.text << ": " << result.error;
    }
}

// Whatever text is taken, its address written out reads back as the same address.
TEST(FormatHostPort, EveryTakenTextReadsBackAsItsAddress)
{
    for (const char* text : {"localhost", "host:02947", "::1", "[::1]:02948:/dev/x", "fe80::1%eth0",
                             "273:00000000000003:6:2:2:3:6", ":2948", "a:1:b:c:d:e:f", "1:2:3:4:5:6:1.2.3.4",
                             "[1:2:3:4:5:6:7:8]:0009:a:b", "127.0.0.1:65535:tcp://[fe80:1]:5"}) {
        HostPortResult first = ParseHostPort(text, "127.0.0.1", 2947);
        ASSERT_TRUE(first.value) << text << ": " << first.error;
        const std::string written = FormatHostPort(*first.value);
        HostPortResult back = ParseHostPort(written, "127.0.0.1", 2947);
        ASSERT_TRUE(back.value) << text << " written as " << written << ": " << back.error;
        EXPECT_EQ(*back.value, *first.value) << text << " written as " << written;
    }
}

TEST(FormatHostPort, WritesWhatParsesBackToTheSameAddress)
{
    const HostPort addresses[] = {
        {"localhost", 2947, ""},
        {"::1", 2948, ""},
        {"fe80::1%eth0", 1, "/dev/ttyUSB0"},
        {"192.0.2.1", 65535, "tcp://192.0.2.9:5000"},
    };
    for (const HostPort& address : addresses) {
        std::string text = FormatHostPort(address);
        // The defaults differ from the addresses on purpose: if the writer left out port 2947, it
        // would read back as 1234.
        HostPortResult back = ParseHostPort(text, "other", 1234);
        ASSERT_TRUE(back.value) << text << ": " << back.error;
        EXPECT_EQ(*back.value, address) << text;
    }
    // The brackets and the port are both written, even without a device; ::1:2947 bare would be
    // refused as unclear.
    EXPECT_EQ(FormatHostPort({"::1", 2947, ""}), "[::1]:2947");
}
