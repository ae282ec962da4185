#pragma once
// A plain HTTP/1.1 client on loopback sockets for the tests and benchmarks of the remote
// view: raw requests (so a test can send what no library would), replies read whole by
// Content-Length, chunks or the end of the connection, and event streams read line by
// line. Every wait has a bound; nothing here resolves a name.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct HttpTestReply {
    int status = 0; // 0: no reply (the connection closed or the time ran out)
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// A connected socket to 127.0.0.1:port; -1 when the connection fails.
int ConnectLoopback(std::uint16_t port);

// Sends all of `data`; false when the connection fails first.
bool SendAll(int fd, const std::string& data);

// Reads one reply from `fd` (a HEAD's has no body).
HttpTestReply ReadReply(int fd, bool head = false, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Connects, sends `request` as it is, reads the reply and closes.
HttpTestReply RawRequest(std::uint16_t port, const std::string& request,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// GET (or another method) of `target` with "Connection: close" and any extra header lines.
HttpTestReply HttpGet(std::uint16_t port, const std::string& target, const std::string& method = "GET",
                      const std::string& extraHeaders = "");

// Whether the peer has closed `fd` (or reset it): waits up to `timeout` for it.
bool WaitClosed(int fd, std::chrono::milliseconds timeout);

// Whether `fd` is still open with nothing to read right now.
bool StillOpen(int fd);

// An open event stream: the reply's headers, then each event's data line by line.
class EventStreamReader {
public:
    bool Open(std::uint16_t port, const std::string& target);
    ~EventStreamReader();
    const HttpTestReply& Reply() const { return m_reply; }
    // The next event's data, or nullopt when none comes within `timeout`.
    std::optional<std::string> Next(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    int Fd() const { return m_fd; }

private:
    bool Fill(std::chrono::steady_clock::time_point deadline);
    std::optional<std::string> Line(std::chrono::steady_clock::time_point deadline);
    int m_fd = -1;
    bool m_chunked = false;
    std::string m_raw;  // bytes read, not yet de-chunked
    std::string m_text; // the body, de-chunked
    HttpTestReply m_reply;
};
