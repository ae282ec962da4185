/*
 * Parses and classifies numeric listen addresses and formats them for URLs. ParseServeAddress
 * first picks the bracketed, colon-separated or bare-port form, then checks the address and lastly
 * the port; the first failure fills error and leaves value empty. Ipv4Parts is the shared strict
 * IPv4 reader: the parser uses it to accept an address, IsLoopbackAddress to look at its first
 * part. UrlAuthority puts back the brackets that parsing removed.
 */
#include "core/ServeAddress.h"

#include "core/BoundedInteger.h"
#include "core/HostPort.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr char DEFAULT_ADDRESS[] = "127.0.0.1";

// Four decimal parts of 0 to 255, no leading zeros (which some read as octal).
std::optional<std::array<int, 4>> Ipv4Parts(std::string_view text)
{
    std::array<int, 4> parts{};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The last part takes all the remaining text, so in "1.2.3.4.5" it is "4.5" and fails the
        // digit check.
        const std::size_t end = i < 3 ? text.find('.', at) : text.size();
        // An empty part, as in "1..2.3", ends where it starts. The limit of three characters also
        // keeps std::stoi below from overflowing.
        if (end == std::string_view::npos || end == at || end - at > 3)
            return std::nullopt;
        const std::string_view part = text.substr(at, end - at);
        if (!std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        if (part.size() > 1 && part.front() == '0')
            return std::nullopt;
        const int value = std::stoi(std::string(part));
        if (value > 255)
            return std::nullopt;
        parts[static_cast<std::size_t>(i)] = value;
        at = end + 1;
    }
    return parts;
}

} // namespace

ServeAddressResult ParseServeAddress(std::string_view text)
{
    ServeAddressResult result;
    std::string_view address = DEFAULT_ADDRESS;
    std::string_view port = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        // The size test must come before text[close + 1], which would otherwise read past the end
        // for "[::1]".
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            result.error = "an IPv6 address is written [ADDRESS]:PORT";
            return result;
        }
        // For "[::1]:8080" close is 4, so the address is "::1" and the port starts at index 6.
        address = text.substr(1, close - 1);
        port = text.substr(close + 2);
        // A zone suffix such as "%eth0" is refused too.
        if (!IsIpv6Address(address) || address.find('%') != std::string_view::npos) {
            result.error = "'" + std::string(address) + "' is not an IPv6 address";
            return result;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        // Splitting at the last colon leaves one in the address for unbracketed IPv6: "::1:80"
        // splits into "::1" and "80".
        if (address.find(':') != std::string_view::npos) {
            result.error = "an IPv6 address is written in brackets: [" + std::string(address) + "]:" + std::string(port);
            return result;
        }
        if (!Ipv4Parts(address)) {
            result.error = "'" + std::string(address) + "' is not a numeric address (names are not looked up)";
            return result;
        }
    }
    const std::optional<std::uint64_t> number = ParseBoundedInteger(port, 0, 65535);
    if (!number) {
        result.error = "'" + std::string(port) + "' is not a port (0 to 65535)";
        return result;
    }
    result.value = ServeAddress{std::string(address), static_cast<std::uint16_t>(*number)};
    return result;
}

bool IsLoopbackAddress(std::string_view address)
{
    if (const auto parts = Ipv4Parts(address))
        return (*parts)[0] == 127;
    std::string lower(address);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "::1" || lower == "0:0:0:0:0:0:0:1")
        return true;
    for (const char* prefix : {"::ffff:", "0:0:0:0:0:ffff:"}) {
        const std::string p = prefix;
        if (lower.rfind(p, 0) == 0) {
            if (const auto parts = Ipv4Parts(std::string_view(lower).substr(p.size())))
                return (*parts)[0] == 127;
        }
    }
    return false;
}

std::string UrlAuthority(const std::string& address, std::uint16_t port)
{
    // A colon occurs only in IPv6 text; unbracketed, it would run into the port separator.
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}
