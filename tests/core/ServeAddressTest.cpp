#include "core/ServeAddress.h"

#include <gtest/gtest.h>

TEST(ServeAddress, ReadsPortsAndNumericAddresses)
{
    struct Case {
        const char* text;
        const char* address;
        int port;
    } cases[] = {
        {"8080", "127.0.0.1", 8080},
        {"0", "127.0.0.1", 0},
        {"0.0.0.0:80", "0.0.0.0", 80},
        {"192.0.2.20:65535", "192.0.2.20", 65535},
        {"[::]:8080", "::", 8080},
        {"[::1]:1", "::1", 1},
        {"[fe80::1]:8080", "fe80::1", 8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServeAddressResult parsed = ParseServeAddress(c.text);
        ASSERT_TRUE(parsed.value) << parsed.error;
        EXPECT_EQ(parsed.value->address, c.address);
        EXPECT_EQ(parsed.value->port, c.port);
    }
}

TEST(ServeAddress, RefusesNamesAndMalformedText)
{
    // A host without a port, a port after an empty host, an IPv4 part with a leading zero and an
    // IPv6 zone are all refused.
    for (const char* text : {"", "65536", "-1", "http", "localhost:8080", "boat.local:80", "::1:8080", "[::1]",
                             "[::1]8080", "[nonsense]:80", "1.2.3:80", "1.2.3.256:80", "01.2.3.4:80", ":80",
                             "1.2.3.4:", "[fe80::1%eth0]:80"}) {
        SCOPED_TRACE(text);
        const ServeAddressResult parsed = ParseServeAddress(text);
        EXPECT_FALSE(parsed.value);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(ServeAddress, LoopbackIsThisMachineOnly)
{
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(IsLoopbackAddress(address)) << address;
    for (const char* address : {"0.0.0.0", "::", "192.0.2.2", "128.0.0.1", "::ffff:192.0.2.1", "localhost", ""})
        EXPECT_FALSE(IsLoopbackAddress(address)) << address;
}

TEST(ServeAddress, UrlAuthorityBracketsIpv6)
{
    EXPECT_EQ(UrlAuthority("127.0.0.1", 80), "127.0.0.1:80");
    EXPECT_EQ(UrlAuthority("::1", 8080), "[::1]:8080");
}
