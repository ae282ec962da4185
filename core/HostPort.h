#pragma once
// Where a gpsd is: "server[:port[:device]]", as gpsd's own clients take it.
// The server is a host name, an IPv4 address, an IPv6 address in brackets
// ("[::1]:2947") or a bare IPv6 address with the default port ("::1"); an
// empty server (":2948") or a missing port takes the default. The device picks
// one receiver among several the daemon serves. Ports are read by the project's
// one number rule (core/BoundedInteger.h). Text that could be read two ways
// ("::1:2947", or a server, port and device that read as an IPv6 address once the
// port loses its leading zeros) is refused with the ways to write each. What
// parses, FormatHostPort writes in a form that parses back to the same address.
// Pure: no platform includes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HostPort {
    std::string host; // without brackets
    std::uint16_t port = 0;
    std::string device; // empty: every receiver of the daemon
    bool operator==(const HostPort&) const = default;
};

struct HostPortResult {
    std::optional<HostPort> value;
    std::string error; // what is wrong with the text, when value is empty
};

HostPortResult ParseHostPort(std::string_view text, std::string_view defaultHost, std::uint16_t defaultPort);

// host:port[:device] as a person writes it, an IPv6 host in brackets.
std::string FormatHostPort(const HostPort& address);

// An IPv6 address in text form (RFC 4291, with an optional "%zone").
bool IsIpv6Address(std::string_view text);
