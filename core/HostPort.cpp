/*
 * Reads a gpsd address by trying its forms in a fixed order: brackets first, then a bare IPv6
 * address, then a split at the first ':'. The order matters because an IPv6 address is itself full
 * of colons. Port and device go through one shared step, and the first problem found ends the
 * parse with a message. Formatting is part of parsing too: the split form is written back and
 * tested for a second meaning.
 */
#include "core/HostPort.h"

#include "core/BoundedInteger.h"

#include <vector>

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv4Address(std::string_view text)
{
    int parts = 0;
    while (true) {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        // The length limit is needed because ParseBoundedInteger takes any number of leading
        // zeros: 001 passes here, 0001 does not. An empty part, as in 1..2.3, fails in the parser.
        if (part.size() > 3 || !ParseBoundedInteger(part, 0, 255))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// Counts the 16-bit groups of one side of "::" (or of a whole address without
// one); a dotted IPv4 tail, where allowed, is two groups.
bool CountGroups(std::string_view text, bool ipv4Tail, int* groups)
{
    *groups = 0;
    // A side of "::" may be empty, as the left of ::1 is; it counts no groups.
    if (text.empty())
        return true;
    while (true) {
        std::size_t colon = text.find(':');
        std::string_view field = text.substr(0, colon);
        const bool last = colon == std::string_view::npos;
        if (last && ipv4Tail && field.find('.') != std::string_view::npos) {
            if (!IsIpv4Address(field))
                return false;
            *groups += 2;
        } else {
            if (field.empty() || field.size() > 4)
                return false;
            for (char c : field) {
                if (!IsHexDigit(c))
                    return false;
            }
            *groups += 1;
        }
        if (last)
            return true;
        text.remove_prefix(colon + 1);
    }
}

bool IsHostName(std::string_view text)
{
    // Looks at length and characters only, so a dotted IPv4 address passes too, as does a..b. IPv6
    // zones are held to the same rule.
    if (text.empty() || text.size() > 253)
        return false;
    for (char c : text) {
        if (!IsNameCharacter(c))
            return false;
    }
    return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ":port[:device]" after the server, or nothing.
HostPortResult ParsePortAndDevice(std::string_view whole, std::string_view rest, HostPort address)
{
    if (rest.empty())
        return {address, {}};
    // rest must begin with ':' when it is not empty, since its first character is dropped unseen;
    // both calls see to that.
    rest.remove_prefix(1); // the ':'
    std::size_t colon = rest.find(':');
    std::string_view port = rest.substr(0, colon);
    if (port.empty())
        return {std::nullopt, Quoted(whole) + " has no port after its ':'"};
    auto number = ParseBoundedInteger(port, 1, 65535);
    if (!number)
        return {std::nullopt, Quoted(whole) + ": the port " + Quoted(port) + " is not " + DescribeBounds(1, 65535)};
    address.port = static_cast<std::uint16_t>(*number);
    if (colon != std::string_view::npos) {
        // Everything after the second ':' is the device, further colons included.
        std::string_view device = rest.substr(colon + 1);
        if (device.empty())
            return {std::nullopt, Quoted(whole) + " has no device after its second ':'"};
        address.device = std::string(device);
    }
    return {address, {}};
}

} // namespace

bool IsIpv6Address(std::string_view text)
{
    if (std::size_t percent = text.find('%'); percent != std::string_view::npos) {
        std::string_view zone = text.substr(percent + 1);
        if (!IsHostName(zone))
            return false;
        text = text.substr(0, percent);
    }
    std::size_t gap = text.find("::");
    int groups = 0;
    if (gap == std::string_view::npos)
        return CountGroups(text, true, &groups) && groups == 8;
    if (text.find("::", gap + 1) != std::string_view::npos)
        return false;
    int left = 0;
    int right = 0;
    // The gap stands for at least one group, so at most seven may be written. A dotted tail is
    // refused on the left, where it would not end the address.
    return CountGroups(text.substr(0, gap), false, &left) && CountGroups(text.substr(gap + 2), true, &right) &&
           left + right <= 7;
}

HostPortResult ParseHostPort(std::string_view text, std::string_view defaultHost, std::uint16_t defaultPort)
{
    HostPort address{std::string(defaultHost), defaultPort, {}};
    if (text.empty())
        return {std::nullopt, "no gpsd address given (server, server:port or server:port:device)"};
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without the cast.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return {std::nullopt, Quoted(text) + " holds a space or a control character"};
    }

    if (text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return {std::nullopt, Quoted(text) + " has no ']' after its IPv6 address"};
        std::string_view host = text.substr(1, close - 1);
        if (!IsIpv6Address(host))
            return {std::nullopt, Quoted(text) + ": " + Quoted(host) + " is not an IPv6 address"};
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return {std::nullopt, Quoted(text) + " has something other than ':' after its ']'"};
        address.host = std::string(host);
        return ParsePortAndDevice(text, rest, address);
    }

    if (IsIpv6Address(text)) {
        // "::1:2947" is an address, but is as likely meant as ::1 port 2947:
        // refuse it rather than guess, and show both ways to write it.
        std::size_t last = text.rfind(':');
        std::string_view tail = text.substr(last + 1);
        std::string_view before = text.substr(0, last);
        // For ::1:2947 the tail is a number and ::1 alone is an address, so it is refused; fe80::1
        // passes, as its remainder fe80: is no address.
        if (ParseBoundedInteger(tail, 0, 99999) && IsIpv6Address(before))
            return {std::nullopt, Quoted(text) + " could be an IPv6 address or one with a port: write [" +
                                      std::string(before) + "]:" + std::string(tail) + " for port " +
                                      std::string(tail) + ", or [" + std::string(text) + "] for the address"};
        address.host = std::string(text);
        return {address, {}};
    }
    // Reached by such text as ::1:12947, whose five-digit last field is too long for a group.
    if (text.find("::") != std::string_view::npos)
        return {std::nullopt, Quoted(text) + ": an IPv6 address with a port goes in brackets, as in [::1]:2947"};

    std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    // An empty server, as in :2948, leaves the default host in place.
    if (!host.empty()) {
        // The name check below would refuse '/' as well, but without showing where a device goes.
        if (host.find('/') != std::string_view::npos)
            return {std::nullopt, Quoted(text) + " is not a host name; a device comes after the server and port, "
                                                 "as in localhost:2947:/dev/ttyUSB0"};
        if (!IsHostName(host))
            return {std::nullopt, Quoted(text) + ": " + Quoted(host) + " is not a host name or address"};
        address.host = std::string(host);
    }
    HostPortResult result = ParsePortAndDevice(
        text, colon == std::string_view::npos ? std::string_view{} : text.substr(colon), address);
    if (result.value) {
        // A port with leading zeros hides what the text is: "273:00000000000003:6:2:2:3:6:882"
        // reads as server 273, port 3, device 6:2:2:3:6:882, but written as a person would
        // write that, it is an IPv6 address. Refuse it rather than guess, as with "::1:2947".
        const std::string plain = FormatHostPort(*result.value);
        // The parsed port has lost its zeros, so the example gives 273:3:6:2:2:3:6:882, eight
        // valid groups. The text itself failed as an address because its second field is longer
        // than four digits.
        if (IsIpv6Address(plain))
            return {std::nullopt, Quoted(text) + " could be an IPv6 address or a server with a port and device: "
                                                 "written plainly it is the IPv6 address " +
                                      plain + "; write [" + plain + "] for the address"};
    }
    return result;
}

std::string FormatHostPort(const HostPort& address)
{
    // A server name that parses cannot hold ':', so a colon marks an IPv6 host, which needs
    // brackets to keep its colons apart from the port's.
    std::string text = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    text += ":" + std::to_string(address.port);
    if (!address.device.empty())
        text += ":" + address.device;
    return text;
}
