#pragma once
// Where the remote view listens: "[ADDRESS:]PORT". A bare port is 127.0.0.1; an address
// is numeric only (IPv4, or IPv6 in brackets: "[::]:8080"), so starting never waits on a
// name lookup. Port 0 takes any free port. Pure: no platform includes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ServeAddress {
    std::string address; // numeric, without brackets
    std::uint16_t port = 0;
    bool operator==(const ServeAddress&) const = default;
};

struct ServeAddressResult {
    std::optional<ServeAddress> value;
    std::string error;
};

ServeAddressResult ParseServeAddress(std::string_view text);

// 127.0.0.0/8, ::1 and ::ffff:127.0.0.0/104: only this machine can reach them.
bool IsLoopbackAddress(std::string_view address);

// "HOST:PORT" for a URL: an IPv6 address in brackets.
std::string UrlAuthority(const std::string& address, std::uint16_t port);
